// The consent wait: a one-shot custom-event listener per waiting ad object.
#include "ads/ConsentStatusListener.h"

#include "ads/UMPHelper.h"
#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"

#include <utility>

ConsentStatusListener::~ConsentStatusListener() {
    unsubscribe();
}

bool ConsentStatusListener::shouldStayAdRequest() const {
    return consentWaitEnabled && UMPHelper::shouldStayAdRequest();
}

void ConsentStatusListener::listenConsentProcessFinish(const std::function<void()>& fn) {
    if (!fn) {
        return;
    }
    // A second listener would outlive the first one's clean-up and run again at a later event.
    unsubscribe();
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    engine::EventListenerCustom* registered =
        engine::EventListenerCustom::create(UMPHelper::CONSENT_PROCESS_FINISHED, nullptr);
    // The handler owns its copy of fn; the dispatcher keeps the listener (and so the copy) alive
    // while the handler runs, even when the handler removes it.
    registered->onCustomEvent = [this, registered, fn](engine::EventCustom*) {
        fn();
        // An owner destroyed by fn has unregistered this listener on its way out; then `this`
        // is gone and must not be touched.
        if (!registered->isRegistered()) {
            return;
        }
        if (listener == registered) {
            listener = nullptr;
        }
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(registered);
    };
    dispatcher->addEventListenerWithFixedPriority(registered, 1);
    listener = registered;
}

void ConsentStatusListener::unsubscribe() {
    if (!listener) {
        return;
    }
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(
        std::exchange(listener, nullptr));
}

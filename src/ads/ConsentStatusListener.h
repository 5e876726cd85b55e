#pragma once

#include <functional>

namespace engine {
class EventListenerCustom;
}

// The consent wait shared by the ad objects: an ad asks `shouldStayAdRequest()` before it
// requests an ad and, when it must wait, packs the request into a closure that runs once the
// consent step's custom event (UMPHelper::CONSENT_PROCESS_FINISHED) is dispatched.
//
// Main thread only: registration, the event handler and removal all use the director's event
// dispatcher. At most one closure waits per object.
class ConsentStatusListener {
public:
    ConsentStatusListener() = default;
    ~ConsentStatusListener(); // as unsubscribe()
    ConsentStatusListener(const ConsentStatusListener&) = delete;
    ConsentStatusListener& operator=(const ConsentStatusListener&) = delete;

    // True when this object's wait is enabled and the consent front end asks ads to wait.
    bool shouldStayAdRequest() const;

    // Runs a copy of `fn` once, at the next consent event, then stops listening. An empty `fn`
    // registers nothing; a new registration replaces a closure that is still waiting.
    void listenConsentProcessFinish(const std::function<void()>& fn);
    // Drops the waiting closure, if any, unrun.
    void unsubscribe();

    bool isWaitingForConsent() const { return listener != nullptr; }

private:
    bool consentWaitEnabled = true;
    // Retained by the event dispatcher while registered; not owned here.
    engine::EventListenerCustom* listener = nullptr;
};

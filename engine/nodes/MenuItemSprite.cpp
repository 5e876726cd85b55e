/*
 * Shows one of up to three pictures for a menu item, chosen by its state. The pictures are all
 * kept as children at the item's corner, and each change of picture, selection or enabling ends in
 * updateImagesVisibility, which leaves at most one of them visible. Only the normal picture sets
 * the content size, and with it the area that takes touches.
 */
#include "engine/nodes/MenuItemSprite.h"

#include <cassert>
#include <new>

namespace engine {
namespace {

// The pictures draw behind anything else added to the item.
constexpr int kImageZ = -1000;

} // namespace

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage,
                                       const MenuCallback& callback) {
    return create(normalImage, selectedImage, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                       const MenuCallback& callback) {
    return createAutoreleased(new (std::nothrow) MenuItemSprite(), [&](MenuItemSprite* item) {
        return item->initWithImages(normalImage, selectedImage, disabledImage, callback);
    });
}

bool MenuItemSprite::initWithImages(Node* normal, Node* selectedPicture, Node* disabled,
                                    const MenuCallback& callback) {
    if (!initWithCallback(callback)) {
        return false;
    }
    setNormalImage(normal);
    setSelectedImage(selectedPicture);
    setDisabledImage(disabled);
    return true;
}

// slot refers to one of the three picture members, so the assignment below changes the item
// itself. A refused picture leaves the old one in place.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int z) {
    if (image == slot) {
        return;
    }
    // This also refuses one node given for two states, since the first slot has already made it a
    // child.
    if (image && image->getParent()) {
        assert(false && "MenuItemSprite: the picture already has a parent");
        return;
    }
    if (slot) {
        removeChild(slot, true);
    }
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image, z);
    }
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normalImage, image, kImageZ);
    // The bounding box includes the picture's scale: 100 by 40 at scale 2 gives 200 by 80.
    setContentSize(normalImage ? normalImage->getBoundingBox().size : Size());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage, image, kImageZ);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabledImage, image, kImageZ);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // The normal picture stands in for a missing one. A disabled item never shows the selected
    // picture, even if it is still marked selected.
    Node* shown = normalImage;
    if (!isEnabled()) {
        if (disabledImage) {
            shown = disabledImage;
        }
    } else if (isSelected() && selectedImage) {
        shown = selectedImage;
    }
    for (Node* image : {normalImage, selectedImage, disabledImage}) {
        if (image) {
            image->setVisible(image == shown);
        }
    }
}

} // namespace engine

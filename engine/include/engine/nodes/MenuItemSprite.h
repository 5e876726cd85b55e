#pragma once

#include "engine/nodes/MenuItem.h"

namespace engine {

// A menu item shown by pictures (usually sprites): the normal one, the one while selected and
// the one while disabled; each state shows its picture, or the normal one when it has none. The
// pictures become children of the item, placed by their lower-left corner at the item's origin,
// and the item's content size is the normal picture's extent (its scale included). Other
// children (a caption, a check mark) are left alone.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage,
                                  const MenuCallback& callback = MenuCallback());
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                  const MenuCallback& callback = MenuCallback());

    // Each replaces the picture of its state (null removes it).
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normalImage; }     // retained as a child; may be null
    Node* getSelectedImage() const { return selectedImage; } // retained as a child; may be null
    Node* getDisabledImage() const { return disabledImage; } // retained as a child; may be null

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    virtual bool initWithImages(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                const MenuCallback& callback);

private:
    void replaceImage(Node*& slot, Node* image, int z);
    void updateImagesVisibility();

    Node* normalImage = nullptr;
    Node* selectedImage = nullptr;
    Node* disabledImage = nullptr;
};

} // namespace engine

#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/nodes/NinePatchSprite.h"

#include <string>

// The one popup used by every menu of the game: a rounded, translucent panel that will hold a
// vertical list of rows, fades and slides in when shown and out when closed. Placed by its
// centre (the sprite's default anchor).
//
// The font, font size and colour are class-wide: the playing-table scene sets them once at its
// creation, and every window (and the other windows' labels) uses them.
//
// The list of rows inside the window (its list view, the row nodes, highlight and taps, and the
// fitting of the height to the rows) joins with the scrolling list it is built on.
class TableWindow : public engine::NinePatchSprite {
public:
    // A window of the given size, transparent until faded in; null when the window image cannot
    // be loaded.
    static TableWindow* create(float width, float height);

    static void setFontName(const std::string& name);
    static const std::string& getFontName();
    static void setFontSize(int size);
    static int getFontSize();
    // Red, green and blue are the colour of every window, alpha its opacity.
    static void setDefaultColor(const engine::Color4B& color);
    static const engine::Color4B& getDefaultColor();

    virtual long getCellHeight() const { return cellHeight; }
    virtual void setCellHeight(long height) { cellHeight = height; }
    virtual const engine::Size& getTableSize() const { return tableSize; }
    // The size only; nothing is laid out again.
    virtual void setTableSize(const engine::Size& size) { tableSize = size; }
    virtual bool getEnableHighlight() const { return enableHighlight; }
    virtual void setEnableHighlight(bool enabled) { enableHighlight = enabled; }
    virtual bool getEnableVariableCellHeight() const { return enableVariableCellHeight; }
    virtual void setEnableVariableCellHeight(bool enabled) { enableVariableCellHeight = enabled; }

    // Hides the window: over 0.13 s it fades out and sinks 8 points; with `remove` it is then
    // removed from its parent, with cleanup.
    void fadeout_animation(bool remove);

protected:
    TableWindow() = default;
    // The window's own set-up after allocation: the panel image, the class-wide colour and
    // opacity, and the row settings. False when the image cannot be loaded. (Not an override of
    // `init`, which the nine-patch runs from inside its own image set-up.)
    virtual bool initWindow();

private:
    long cellHeight = 0;    // points: the tallest row content seen, for fixed-height rows
    engine::Size tableSize; // of the list inside: the window less 51 wide and 25.5 high
    bool enableHighlight = false;
    bool enableVariableCellHeight = false;
};

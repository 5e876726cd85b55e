/*
 * Builds list cells from a non-throwing allocation and an init step, both handed to
 * createAutoreleased.
 */
#include "ui/list/TableViewCell.h"

#include <new>

TableViewCell* TableViewCell::create() {
    return engine::createAutoreleased(new (std::nothrow) TableViewCell(),
                                      [](TableViewCell* cell) { return cell->init(); });
}

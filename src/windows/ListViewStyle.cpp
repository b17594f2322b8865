/*
 * Turns on grid lines and extended full-row selection for a table view; false only when the view
 * is null.
 */
#include "ListViewStyle.h"

#include <QAbstractItemView>
#include <QTableView>

bool SetListViewStyle(QTableView* view)
{
    if (!view)
        return false;
    view->setShowGrid(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return true;
}

#pragma once

class QTableView;

// Grid lines and full-row selection on a list.
bool SetListViewStyle(QTableView* view);

#include <QtWidgets/QLabel>
#include <QtWidgets>
#include <QLabel>
#include <QWidget>
#include "QtWidgets/QPushButton"

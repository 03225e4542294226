#pragma once
// Included by window-free.cpp; its window header must fail the check.
#include <QtCore/QObject>
#include <QtWidgets/QPushButton>

#pragma once
// Included by plain.cpp: a Core header only.
#include <QObject>

#pragma once

#include <QFont>

class QWidget;

// The Font command's dialog: fixed-pitch families only. Picking a family
// keeps the slant and weight the font had: the dialog by itself falls back to
// a family's first style, which may be its oblique one.
QFont ChooseDisplayFont(QWidget* parent, const QFont& initial, bool* ok);

// The style of a family nearest to a weight and slant, a wrong slant counting
// more than any weight; empty when the family lists no styles.
QString NearestStyle(const QString& family, int weight, bool italic);

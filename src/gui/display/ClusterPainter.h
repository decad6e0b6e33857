#pragma once

class QPainter;
class QPoint;
class QString;

// Draws one character with the combining marks that follow it as one
// cluster in its cells. The font's own shaping places a mark where the font
// knows how to attach it to that letter; a font that does not (a letter
// that already carries an accent, a mark from a fallback font) leaves the
// mark at the pen position after the letter, which in a grid is the next
// cell. Such a mark is brought back over its letter, above or below what is
// drawn there already, so that a stack of marks stays readable.
//
// `baseline` is the left end of the baseline of the first cell, `width`
// the width of the cells the letter takes, in pixels. Uses the painter's
// font and pen.
void DrawCluster(QPainter& painter, const QString& cluster, const QPoint& baseline, int width);

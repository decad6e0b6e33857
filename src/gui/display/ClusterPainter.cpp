#include "display/ClusterPainter.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

void DrawCluster(QPainter& painter, const QString& cluster, const QPoint& baseline, int width) {
    QTextLayout layout(cluster, painter.font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) {
        painter.drawText(baseline, cluster);
        return;
    }
    QList<QGlyphRun> runs = layout.glyphRuns();
    // The ink drawn so far in the cluster, in the cluster's own coordinates
    // (the baseline at y = ascent); a mark put back over the letter goes
    // above or below all of it.
    QRectF ink;
    bool first = true;
    for (QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            QRectF box = font.boundingRect(glyphs[i]).translated(positions[i]);
            if (box.isEmpty())
                continue;
            const double centre = box.center().x();
            if (!first && (centre < 0 || centre > width)) {
                // Left where a spacing character would go: over the letter.
                QPointF move(width / 2.0 - centre, 0);
                const QRectF moved = box.translated(move);
                if (moved.bottom() > ink.top() && moved.center().y() < ink.center().y())
                    move.ry() -= moved.bottom() - ink.top() + 1;
                else if (moved.top() < ink.bottom() && moved.center().y() >= ink.center().y())
                    move.ry() += ink.bottom() - moved.top() + 1;
                positions[i] += move;
                box.translate(move);
            }
            ink = first ? box : ink.united(box);
            first = false;
        }
        run.setPositions(positions);
    }
    const QPointF origin(baseline.x(), baseline.y() - line.ascent());
    for (const QGlyphRun& run : runs)
        painter.drawGlyphRun(origin, run);
}

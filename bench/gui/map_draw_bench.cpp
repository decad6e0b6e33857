// One frame of the map window's drawing with 2 000 rooms in view (a 45 by
// 45 block of a 100 000-room map, every room with its exits, some one-way,
// some marked), painted offscreen into an image the size of a large
// window. The goal is at most 16 ms a frame.
//
// usage: QT_QPA_PLATFORM=offscreen map_draw_bench

#include "map/MapCanvas.h"
#include "map/RoomMap.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSide = 317;

RoomId idAt(int x, int y) { return RoomId{y} * kSide + x + 1; }

RoomMap Grid() {
    RoomMap map;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            MapRoom room;
            room.id = idAt(x, y);
            room.name = "Room";
            room.area = "World";
            room.x = x;
            room.y = y;
            if (x > 0) room.exits.push_back({"w", idAt(x - 1, y)});
            if (x + 1 < kSide) room.exits.push_back({"e", idAt(x + 1, y)});
            // Every seventh column leads only south: one-way arrows.
            if (y > 0 && x % 7 != 0) room.exits.push_back({"n", idAt(x, y - 1)});
            if (y + 1 < kSide) room.exits.push_back({"s", idAt(x, y + 1)});
            if (room.id % 11 == 0) room.exits.push_back({"u", 0});
            if (room.id % 13 == 0) room.colour = "#40a0ff";
            room.avoid = room.id % 17 == 0;
            map.Insert(std::move(room));
        }
    }
    map.SetCurrent(idAt(kSide / 2, kSide / 2));
    return map;
}

void BM_DrawVisibleRooms(benchmark::State& state) {
    static const RoomMap map = Grid();
    MapCanvas canvas;
    // 45 x 45 cells of 28 pixels: 2 025 rooms in view.
    const int cell = 28;
    canvas.resize(45 * cell, 45 * cell);
    canvas.setMap(&map);
    while (canvas.cellSize() > cell)
        canvas.zoomBy(-1);
    while (canvas.cellSize() < cell)
        canvas.zoomBy(1);
    // The zoom moves in steps: size the view to 45 cells of whatever size
    // it settled on.
    canvas.resize(45 * canvas.cellSize(), 45 * canvas.cellSize());
    canvas.centreOn(map.Current());
    const double across = static_cast<double>(canvas.width()) / canvas.cellSize();
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        canvas.render(&painter);
    }
    state.counters["rooms_in_view"] = across * across;
}
BENCHMARK(BM_DrawVisibleRooms)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

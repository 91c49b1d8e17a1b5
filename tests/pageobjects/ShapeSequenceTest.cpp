// Shapes drawn one after another on one context look exactly as each drawn alone: no
// shape may leave the context's clip, pen, brush or path to the next one. Every kind with
// every fill (none, plain, gradient), and turned with a gradient, in sequences of three.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ShapeTestSupport.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"

using kv::test::GradientSheet;
using kv::test::MemoryCanvas;

namespace {

constexpr int kCell = 64;  // room for a turned shape and its pen
constexpr int kColumns = 3;

enum class SequenceFill { None, Plain, Gradient };

struct SequenceShape {
  std::string name;
  std::function<std::unique_ptr<CDrawObj>(const CRect& cell)> make;
};

CRect CellRect(int index) {
  const int x = (index % kColumns) * kCell, y = (index / kColumns) * kCell;
  return CRect(x + 16, y + 20, x + kCell - 16, y + kCell - 20);
}

void ApplyFill(CDrawObj& shape, SequenceFill fill) {
  shape.SetBorderWidth(fill == SequenceFill::Plain ? 2 : 0);
  shape.SetLineColor(0x202020);
  shape.SetFillColor(0x00A0FF);
  shape.SetFill(fill != SequenceFill::None);
  if (fill == SequenceFill::Gradient) shape.SetFillEffect(CFillEffectData(2, 0x0000FF, 0xFF0000));
}

std::vector<SequenceShape> AllShapes() {
  std::vector<SequenceShape> shapes;
  const char* const fillNames[] = {"none", "plain", "gradient"};
  for (int f = 0; f < 3; ++f) {
    const auto fill = SequenceFill(f);
    for (int kind : {CDrawRect::Rectangle, CDrawRect::RoundRectangle, CDrawRect::Ellipse, CDrawRect::Line}) {
      // Turned shapes take other drawing paths only with a gradient.
      for (int angle : {0, 300}) {
        if (kind == CDrawRect::Line && fill != SequenceFill::None) continue;
        if (angle && (kind == CDrawRect::Line || fill != SequenceFill::Gradient)) continue;
        shapes.push_back({std::string(fillNames[f]) + " kind " + std::to_string(kind) + " angle " +
                              std::to_string(angle),
                          [=](const CRect& cell) -> std::unique_ptr<CDrawObj> {
                            auto shape = std::make_unique<CDrawRect>(cell);
                            shape->SetKind(kind);
                            shape->SetRoundness(CPoint(14, 10));
                            ApplyFill(*shape, fill);
                            if (kind == CDrawRect::Line) shape->SetBorderWidth(3);
                            shape->SetAngle(angle);
                            return shape;
                          }});
      }
    }
    shapes.push_back({std::string(fillNames[f]) + " polygon", [=](const CRect& cell) -> std::unique_ptr<CDrawObj> {
                        auto poly = std::make_unique<CDrawPoly>();
                        poly->AddPoint(CPoint(cell.left, cell.bottom), nullptr);
                        poly->AddPoint(CPoint(cell.CenterPoint().x, cell.top), nullptr);
                        poly->AddPoint(CPoint(cell.right, cell.bottom), nullptr);
                        ApplyFill(*poly, fill);
                        return poly;
                      }});
  }
  return shapes;
}

// How a side draws its objects: on screen and into pictures, or scaled into a preview.
using DrawStep = std::function<void(CDrawObj&, CDC&)>;

void DrawOnScreen(CDrawObj& shape, CDC& dc) { shape.Draw(&dc, CRect(0, 0, 2000, 2000), false); }
void DrawScaled(CDrawObj& shape, CDC& dc) { shape.Scale(&dc, 1.0f, 1.0f); }

// The canvas's pixels, rows from the top, 32 bits each.
std::vector<uint32_t> CanvasPixels(MemoryCanvas& canvas) {
  std::vector<uint32_t> pixels = kv::test::PixelRows(canvas.dc, canvas.bitmap);
  EXPECT_FALSE(pixels.empty());
  return pixels;
}

std::vector<uint32_t> CellPixels(const std::vector<uint32_t>& canvas, int width, int index) {
  const int x0 = (index % kColumns) * kCell, y0 = (index / kColumns) * kCell;
  std::vector<uint32_t> pixels;
  for (int y = y0; y < y0 + kCell; ++y) {
    const auto row = canvas.begin() + ptrdiff_t(y) * width;
    pixels.insert(pixels.end(), row + x0, row + x0 + kCell);
  }
  return pixels;
}

// Each shape alone on a fresh canvas of three cells, in the given cell.
std::vector<std::vector<uint32_t>> DrawnAlone(const std::vector<SequenceShape>& shapes, GradientSheet& sheet,
                                              const DrawStep& draw, int cell) {
  std::vector<std::vector<uint32_t>> alone;
  for (const SequenceShape& made : shapes) {
    MemoryCanvas canvas(kColumns * kCell, kCell);
    auto shape = made.make(CellRect(cell));
    shape->AttachToSheet(&sheet);
    draw(*shape, canvas.dc);
    alone.push_back(CellPixels(CanvasPixels(canvas), kColumns * kCell, cell));
    shape->DetachFromSheet();
  }
  return alone;
}

// Every ordered pair of shapes, directly followed by each shape with a gradient (the ones
// drawn through a clip), on one context: each of the three looks as it does alone.
void ExpectSequencesMatchShapesAlone(const DrawStep& draw) {
  GradientSheet sheet;
  const std::vector<SequenceShape> shapes = AllShapes();
  std::vector<size_t> clipped;
  for (size_t i = 0; i < shapes.size(); ++i)
    if (shapes[i].name.starts_with("gradient")) clipped.push_back(i);
  ASSERT_EQ(clipped.size(), 7u);
  std::vector<std::vector<uint32_t>> alone[3];
  for (int cell = 0; cell < 3; ++cell) alone[cell] = DrawnAlone(shapes, sheet, draw, cell);

  int failures = 0;
  for (size_t a = 0; a < shapes.size() && failures < 5; ++a) {
    for (size_t b = 0; b < shapes.size() && failures < 5; ++b) {
      for (size_t c : clipped) {
        MemoryCanvas canvas(kColumns * kCell, kCell);
        const size_t sequence[3] = {a, b, c};
        std::vector<std::unique_ptr<CDrawObj>> drawn;
        for (int cell = 0; cell < 3; ++cell) {
          drawn.push_back(shapes[sequence[cell]].make(CellRect(cell)));
          drawn.back()->AttachToSheet(&sheet);
          draw(*drawn.back(), canvas.dc);
        }
        const std::vector<uint32_t> pixels = CanvasPixels(canvas);
        for (int cell = 0; cell < 3; ++cell) {
          if (CellPixels(pixels, kColumns * kCell, cell) == alone[cell][sequence[cell]]) continue;
          ADD_FAILURE() << shapes[sequence[cell]].name << " in " << shapes[a].name << ", then " << shapes[b].name
                        << ", then " << shapes[c].name;
          ++failures;
        }
        for (auto& shape : drawn) shape->DetachFromSheet();
      }
    }
  }
}

}  // namespace

TEST(ShapeSequence, OnScreenEveryShapeAfterAnyOtherTwoLooksAsDrawnAlone) { ExpectSequencesMatchShapesAlone(DrawOnScreen); }

TEST(ShapeSequence, ScaledEveryShapeAfterAnyOtherTwoLooksAsDrawnAlone) { ExpectSequencesMatchShapesAlone(DrawScaled); }

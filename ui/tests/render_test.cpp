// Painted pixels: tinted sprites, outline bars, blanked groups, and sprites
// read from files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app.h"
#include "game/game_state.h"
#include "harness.h"
#include "resource.h"

namespace mqtest {
namespace {

// The colour the tests expect for the bars drawn around a pressed group.
constexpr COLORREF Outline = 0x000080;
constexpr COLORREF White = 0xFFFFFF;

// Pixels of a bitmap as GetPixel reads them, by (x, y).
class BitmapPixels {
 public:
  // Selects the bitmap into a memory DC so that GetPixel can read it; the object the DC held
  // before is kept so that it can be put back.
  explicit BitmapPixels(HBITMAP bitmap) : dc_(CreateCompatibleDC(nullptr)), old_(SelectObject(dc_, bitmap)) {}
  ~BitmapPixels() {
    // Putting the old object back before the DC is deleted releases the bitmap from the DC; the
    // tests close this scope before they call DeleteObject on the bitmap.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// The grey resource of a built-in shape, freshly loaded and untinted.
HBITMAP GreyBitmap(int shape) { return LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(shape + 1)); }

// The reference rule: every pixel but pure white is ANDed with the colour.
COLORREF Tinted(COLORREF grey, int colour) {
  // Pure white stays white, so the background corners of a ball keep no tint; colour numbers start
  // at 1, so colour 1 is table entry 0.
  return grey == White ? White : grey & mq::ColourTable[colour - 1];
}

// Every render test starts on level 3 with a 6x6 board: alternating 1s and 6s in rows 0-3, and
// pairs of 2, 3, 4 and 5 in rows 4-5.
class RenderTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    mq::Game.GameSettings.Level = 3;
    LoadBoard({"161616", "616161", "161616", "616161", "223344", "223355"});
  }
  // P is the distance from one cell to the next and T the tile drawn inside it; with the default
  // 30 and 28, tiles start at 3 + 30 * c.
  int P() const { return mq::Game.CellPitch; }
  int T() const { return mq::Game.TileSize; }
};

TEST_F(RenderTest, SpritesAreTheGreyBitmapAndedWithEachColour) {
  for (int shape = 0; shape < 4; ++shape) {
    // The shape commands follow IDM_SHAPE_RECTANGLE in the same order as the resources, so shape +
    // offset selects the bitmap that GreyBitmap loads.
    RunCommand(IDM_SHAPE_RECTANGLE + shape);
    HBITMAP grey = GreyBitmap(shape);
    ASSERT_NE(grey, nullptr);
    {
      BitmapPixels reference(grey);
      int whites = 0;
      for (int colour = 1; colour <= 6; ++colour) {
        // The six sprites follow FIRST_SPRITE in colour order, so colour n is at FIRST_SPRITE + n
        // - 1.
        BitmapPixels sprite(static_cast<HBITMAP>(mq::GdiObjects[mq::FIRST_SPRITE + colour - 1]));
        int wrong = 0;
        for (int x = 0; x < T(); ++x) {
          for (int y = 0; y < T(); ++y) {
            const COLORREF g = reference.at(x, y);
            // A grey pixel has equal red and blue; any other pixel would make the AND rule's
            // result depend on which channel it came from.
            ASSERT_EQ(GetRValue(g), GetBValue(g)) << "the resource is grey";
            // White pixels are counted only on the colour-1 pass, so each shape's reference is
            // counted once and not six times.
            whites += colour == 1 && g == White;
            wrong += sprite.at(x, y) != Tinted(g, colour);
          }
        }
        EXPECT_EQ(wrong, 0) << "shape " << shape << " colour " << colour;
      }
      // Only the balls have background corners.
      if (shape < 2) {
        EXPECT_EQ(whites, 0) << "shape " << shape;
      } else {
        EXPECT_GT(whites, 0) << "shape " << shape;
      }
    }
    DeleteObject(grey);
  }
}

TEST_F(RenderTest, TilesShowTheirSprites) {
  HBITMAP grey = GreyBitmap(0);
  {
    BitmapPixels reference(grey);
    for (int c = 0; c < 6; ++c) {
      for (int r = 0; r < 6; ++r) {
        const int colour = mq::BoardAt(c, r);
        // With P = 30, cell (2, 1) starts at x = 63, y = 33; a reference pixel is compared at the
        // top left, the middle and the bottom right.
        const int x = 3 + c * P();
        const int y = 3 + r * P();
        EXPECT_EQ(Pixel(x, y), Tinted(reference.at(0, 0), colour)) << c << "," << r;
        EXPECT_EQ(Pixel(x + 16, y + 16), Tinted(reference.at(16, 16), colour)) << c << "," << r;
        EXPECT_EQ(Pixel(x + T() - 1, y + T() - 1), Tinted(reference.at(T() - 1, T() - 1), colour))
            << c << "," << r;
        // The pixel just right of the tile, at x + T, lies in the gap between cells and shows the
        // window colour.
        EXPECT_EQ(Pixel(x + T(), y + 5), GetSysColor(COLOR_WINDOW)) << "gap right of " << c << "," << r;
      }
    }
  }
  DeleteObject(grey);
}

TEST_F(RenderTest, LoneTileGetsFourBarsWithBareOuterCorners) {
  // Cell (2, 1) is a 6 surrounded by 1s on all four sides, so it is a group of one.
  PressCell(2, 1);
  // Each bar is 2 pixels wide and runs P pixels, starting 2 below or right of the cell's corner.
  // With P = 30 and T = 28, the left bar is at x0 + 1..2 and the right one at x0 + 31..32, both in
  // the gaps beside the tile at x0 + 3..30.
  const int x0 = 2 * P();
  const int y0 = 1 * P();
  for (int i = 0; i < P(); ++i) {
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(Pixel(x0 + T() + 3 + k, y0 + 2 + i), Outline) << "right bar " << i;
      EXPECT_EQ(Pixel(x0 + 1 + k, y0 + 2 + i), Outline) << "left bar " << i;
      EXPECT_EQ(Pixel(x0 + 2 + i, y0 + T() + 3 + k), Outline) << "bottom bar " << i;
      EXPECT_EQ(Pixel(x0 + 2 + i, y0 + 1 + k), Outline) << "top bar " << i;
    }
  }
  // The four outer corner pixels, where the bars would cross, stay bare.
  EXPECT_NE(Pixel(x0 + 1, y0 + 1), Outline);
  EXPECT_NE(Pixel(x0 + T() + 4, y0 + 1), Outline);
  EXPECT_NE(Pixel(x0 + 1, y0 + T() + 4), Outline);
  EXPECT_NE(Pixel(x0 + T() + 4, y0 + T() + 4), Outline);
  EXPECT_NE(Pixel(x0 + 3, y0 + 3), Outline) << "bars never touch the tile";
}

TEST_F(RenderTest, NeighboursInAGroupHaveNoBarBetweenThem) {
  // Columns 4 and 5 of row 4 hold a pair of 4s; the 5s below them are a separate group.
  PressCell(4, 4);  // the pair of colour 4
  // gapX = 4 * 30 + 28 + 3 = 151 is the gap between the pair's two tiles, where a lone tile would
  // have its right bar.
  const int gapX = 4 * P() + T() + 3;
  const int y = 4 * P() + 3 + T() / 2;
  EXPECT_EQ(Pixel(gapX, y), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(Pixel(5 * P() + T() + 3, y), Outline) << "right side of the pair";
  EXPECT_EQ(Pixel(4 * P() + 1, y), Outline) << "left side of the pair";
}

TEST_F(RenderTest, APressElsewhereErasesTheOldOutline) {
  PressCell(2, 1);
  // (300, 300) lies beyond the 180-pixel board, so the press selects nothing; the old bars must be
  // painted white.
  Press(300, 300);
  const int x0 = 2 * P();
  const int y0 = 1 * P();
  for (int i = 0; i < P(); ++i) {
    EXPECT_EQ(Pixel(x0 + T() + 3, y0 + 2 + i), White);
    EXPECT_EQ(Pixel(x0 + 2 + i, y0 + 1), White);
  }
}

TEST_F(RenderTest, ReleasedGroupTurnsWhiteAndKeepsItsOutline) {
  // A press and a release on the block of 2s mark it for removal: its four tiles are painted white
  // until the removal is applied.
  PressCell(0, 4);
  ReleaseCell(0, 4);
  for (int c = 0; c < 2; ++c) {
    for (int r = 4; r < 6; ++r) {
      const int x = 3 + c * P();
      const int y = 3 + r * P();
      EXPECT_EQ(Pixel(x, y), White);
      EXPECT_EQ(Pixel(x + T() / 2, y + T() / 2), White);
      EXPECT_EQ(Pixel(x + T() - 1, y + T() - 1), White);
    }
  }
  // x = 1 is the left bar of column 0 and y = 130 lies in row 4, so the outline drawn at the press
  // is still there.
  EXPECT_EQ(Pixel(1, 4 * P() + 10), Outline);
  EXPECT_NE(Pixel(3 + 2 * P() + 5, 3 + 4 * P() + 5), White) << "the next group is untouched";
}

TEST_F(RenderTest, RemovalRepaintsFallenTilesAndEmptyCells) {
  // Removing the 2s in rows 4-5 drops column 0's 1, 6, 1, 6 two rows down, to rows 2-5, and leaves
  // rows 0-1 empty.
  RemoveGroupAt(0, 4);
  HBITMAP grey = GreyBitmap(0);
  {
    BitmapPixels reference(grey);
    EXPECT_EQ(Pixel(3 + 16, 3 + 16), GetSysColor(COLOR_WINDOW)) << "emptied cell";
    EXPECT_EQ(Pixel(3 + 16, 3 + 5 * P() + 16), Tinted(reference.at(16, 16), 6)) << "fallen tile";
    EXPECT_EQ(Pixel(3 + 16, 3 + 2 * P() + 16), Tinted(reference.at(16, 16), 1)) << "fallen tile";
  }
  DeleteObject(grey);
}

TEST_F(RenderTest, UndoneGroupIsOutlinedAgain) {
  RemoveGroupAt(0, 4);
  RunCommand(IDM_UNDO);
  // After the undo the restored group is outlined again, with its left bar at x = 1 in row 4.
  EXPECT_EQ(Pixel(1, 4 * P() + 10), Outline);
}

// Solid-colour 24-bit bitmap files for the custom shape.
void WriteBall(int colour, int width, int height, COLORREF fill) {
  char name[16];
  std::snprintf(name, sizeof name, "Ball%d.bmp", colour);
  // Rows of a 24-bit bitmap are padded to a multiple of 4 bytes; a width of 30 gives 90 bytes,
  // rounded up to 92.
  const int stride = (width * 3 + 3) & ~3;
  const int pixelBytes = stride * height;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  // The standard signature of a bitmap file.
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + pixelBytes;
  info.biSize = sizeof info;
  info.biWidth = width;
  // A positive height means rows are stored bottom-up; with a single fill colour the order has no
  // effect on the picture.
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  std::vector<unsigned char> rows(pixelBytes, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rows[y * stride + x * 3];
      // A 24-bit bitmap stores each pixel in blue, green, red order, the reverse of COLORREF's
      // channel order.
      p[0] = GetBValue(fill);
      p[1] = GetGValue(fill);
      p[2] = GetRValue(fill);
    }
  }
  FILE* out = std::fopen(TempPath(name).c_str(), "wb");
  std::fwrite(&file, sizeof file, 1, out);
  std::fwrite(&info, sizeof info, 1, out);
  std::fwrite(rows.data(), 1, rows.size(), out);
  std::fclose(out);
}

void RemoveBalls() {
  char name[16];
  for (int colour = 1; colour <= 6; ++colour) {
    std::snprintf(name, sizeof name, "Ball%d.bmp", colour);
    DeleteFileA(TempPath(name).c_str());
  }
}

class SpriteTest : public RenderTest {
 protected:
  void TearDown() override {
    // The window is torn down first, then the ball files are deleted, so that the next test finds
    // none of them.
    RenderTest::TearDown();
    RemoveBalls();
  }
};

TEST_F(SpriteTest, FirstFileWidthSetsTheGeometry) {
  struct Case {
    int Width;
    int Pitch;
    int Tile;
  };
  // Only Ball1.bmp's width counts. Widths 11, 40 and 64 give a tile of that width and a pitch 2
  // larger; 10 and 65 keep the default 30 and 28. Balls 2 to 6 are 20 x 70 to show that they
  // change nothing.
  const Case cases[] = {{40, 42, 40}, {64, 66, 64}, {65, 30, 28}, {10, 30, 28}, {11, 13, 11}};
  for (const Case& c : cases) {
    WriteBall(1, c.Width, c.Width, 0x204080);
    for (int colour = 2; colour <= 6; ++colour) WriteBall(colour, 20, 70, 0x102030);
    RunCommand(IDM_SHAPE_CUSTOM);
    EXPECT_EQ(mq::Game.CellPitch, c.Pitch) << "width " << c.Width;
    EXPECT_EQ(mq::Game.TileSize, c.Tile) << "width " << c.Width;
  }
}

TEST_F(SpriteTest, CustomSpritesAreUsedUntinted) {
  const COLORREF fills[] = {0x123456, 0x234567, 0x345678, 0x456789, 0x56789A, 0x6789AB};
  for (int colour = 1; colour <= 6; ++colour) WriteBall(colour, 24, 24, fills[colour - 1]);
  RunCommand(IDM_SHAPE_CUSTOM);
  ASSERT_EQ(T(), 24);
  for (int c = 0; c < 6; ++c) {
    const int colour = mq::BoardAt(c, 5);
    // A pixel at the middle of each tile in row 5 must equal its file's fill exactly, with no tint
    // applied.
    EXPECT_EQ(Pixel(3 + c * P() + 12, 3 + 5 * P() + 12), fills[colour - 1]) << "column " << c;
  }
}

TEST_F(SpriteTest, MissingOrSmallSpritesDrawFramedPlainTiles) {
  WriteBall(1, 30, 30, 0x112233);
  WriteBall(2, 20, 20, 0x445566);  // smaller than the tile
  // Ball3.bmp missing
  WriteBall(4, 30, 29, 0x778899);  // one row short
  WriteBall(5, 30, 30, 0x0A0B0C);
  // Ball6.bmp missing: its colour is the background's
  RunCommand(IDM_SHAPE_CUSTOM);
  // Ball1.bmp is 30 wide, so the tile is 30 and every other file is measured against it.
  ASSERT_EQ(T(), 30);
  constexpr COLORREF Frame = 0x404040;
  struct Cell {
    int Column;
    int Row;
    COLORREF Colour;
    COLORREF Edge;
  };
  // (0,4) is colour 2, too small; (2,4) is colour 3, missing; (4,4) is colour 4, one row short;
  // (1,0) is colour 6, missing, so its fill is white. These draw the table colour with a frame one
  // pixel wide. (4,5) and (0,0) use their files, edges included.
  const Cell cells[] = {{0, 4, mq::ColourTable[1], Frame}, {2, 4, mq::ColourTable[2], Frame},
                        {4, 4, mq::ColourTable[3], Frame}, {1, 0, White, Frame},
                        {4, 5, 0x0A0B0C, 0x0A0B0C},        {0, 0, 0x112233, 0x112233}};
  for (const Cell& cell : cells) {
    const int x = 3 + cell.Column * P();
    const int y = 3 + cell.Row * P();
    EXPECT_EQ(Pixel(x + T() / 2, y + T() / 2), cell.Colour) << cell.Column << "," << cell.Row;
    EXPECT_EQ(Pixel(x + 1, y + 1), cell.Colour) << cell.Column << "," << cell.Row;
    EXPECT_EQ(Pixel(x, y + T() / 2), cell.Edge) << cell.Column << "," << cell.Row;
    EXPECT_EQ(Pixel(x + T() - 1, y + T() - 1), cell.Edge) << cell.Column << "," << cell.Row;
  }
  // The game goes on as usual.
  RemoveGroupAt(2, 4);
  EXPECT_EQ(mq::Game.MoveCount, 1);
}

// The tint covers the whole tile, however large the bitmap: this one has
// more than 64 x 64 pixels.
TEST_F(SpriteTest, TintReachesEveryPixelOfTheLargestTile) {
  // The files are 70 rows tall but the tile is 64 x 64; a tint that reached only part of the tile
  // would leave some pixels at the original fill.
  for (int colour = 1; colour <= 6; ++colour) WriteBall(colour, 64, 70, 0x909090);
  RunCommand(IDM_SHAPE_CUSTOM);
  ASSERT_EQ(T(), 64);
  HBITMAP sprite = static_cast<HBITMAP>(mq::GdiObjects[mq::FIRST_SPRITE]);
  mq::TintSprite(sprite, mq::ColourTable[2]);
  BitmapPixels pixels(sprite);
  int untinted = 0;
  for (int x = 0; x < 64; ++x) {
    // Every pixel must have the value that ANDing the 0x909090 fill with table entry 2 gives; any
    // pixel that differs counts as untinted.
    for (int y = 0; y < 64; ++y) untinted += pixels.at(x, y) != 0x009000;
  }
  EXPECT_EQ(untinted, 0);
}

// Compares sizes only, not positions: a window fits when neither side is larger than the work
// area's.
bool FitsWorkArea(const RECT& window) {
  RECT area;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return window.right - window.left <= area.right - area.left &&
         window.bottom - window.top <= area.bottom - area.top;
}

void ChooseLargestCustomSize(HWND dialog) {
  // The same index is chosen in both lists, so the board is square.
  SendDlgItemMessageA(dialog, IDC_COLUMNS_LIST, CB_SETCURSEL, mq::MAX_BOARD_DIM - mq::MIN_BOARD_DIM, 0);
  SendDlgItemMessageA(dialog, IDC_ROWS_LIST, CB_SETCURSEL, mq::MAX_BOARD_DIM - mq::MIN_BOARD_DIM, 0);
  PressOk(dialog);
}

// After every size and shape command, 48-pixel tiles included, a window that
// stood at the bottom right corner is moved back just inside it, unresized;
// one larger than the work area keeps its top left corner inside, and one box
// names a board that does fit. At start no box shows.
TEST_F(SpriteTest, WindowStaysWithinTheWorkArea) {
  for (int colour = 1; colour <= 6; ++colour) WriteBall(colour, 48, 48, 0x808080);
  RECT area, r;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  // Boxes that nothing expects are cancelled, such as the one a shape command shows.
  SetAutoCancelDialogs(true);  // an unexpected box must not hang the run
  int frame = 0, tooLarge = 0;
  for (int shape = IDM_SHAPE_RECTANGLE; shape <= IDM_SHAPE_CUSTOM; ++shape) {
    RunCommand(shape);  // its box, with the size before, is cancelled
    for (int size = IDM_SIZE_SMALL; size <= IDM_SIZE_CUSTOM; ++size) {
      // The window is moved so that its top left corner is 40 pixels from the work area's bottom
      // right corner, and therefore stands out on both sides.
      SetWindowPos(Window(), nullptr, area.right - 40, area.bottom - 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      if (size == IDM_SIZE_CUSTOM) WhenDialog(nullptr, ChooseLargestCustomSize);
      WhenDialog("Marblequake", ReadBoxAndClose);
      BoxText.clear();
      RunCommand(size);
      // ReadBoxAndClose is used up only when a box appears, so no pending action means a box was
      // shown; the leftover action is cleared so it cannot answer a later command.
      const bool boxShown = PendingDialogActions() == 0;
      ClearDialogActions();
      GetWindowRect(Window(), &r);
      const std::string context = std::to_string(shape) + " " + std::to_string(size) + " " + BoxText;
      if (FitsWorkArea(r)) {
        // The system may cut a window larger than the screen, so only here.
        const int rest = r.bottom - r.top - mq::Game.ActiveRows * mq::Game.CellPitch;
        if (frame == 0) frame = rest;
        EXPECT_EQ(rest, frame) << context;
        EXPECT_TRUE(r.right == area.right && r.bottom == area.bottom && !boxShown) << context;
        continue;
      }
      ++tooLarge;
      EXPECT_TRUE(r.left >= area.left && r.top == area.top && boxShown) << context;
      int columns = 0, rows = 0;
      const size_t at = BoxText.rfind(" is ");
      ASSERT_NE(at, std::string::npos) << context;
      ASSERT_EQ(std::sscanf(BoxText.c_str() + at, " is %d x %d", &columns, &rows), 2) << context;
      // The largest that fits: no side above 29, and one more cell on a
      // side below it no longer fits.
      EXPECT_TRUE(columns <= mq::MAX_BOARD_DIM && rows <= mq::MAX_BOARD_DIM) << context;
      // Three boards are checked: the one the box names must fit, and one more column or one more
      // row must not. `&board == boards` is true only for the first.
      const SIZE boards[] = {{columns, rows}, {columns + 1, rows}, {columns, rows + 1}};
      for (const SIZE& board : boards) {
        if (board.cx > mq::MAX_BOARD_DIM || board.cy > mq::MAX_BOARD_DIM) continue;
        mq::Game.GameSettings.Columns = board.cx;
        mq::Game.GameSettings.Rows = board.cy;
        mq::ResizeMainWindow();
        GetWindowRect(Window(), &r);
        EXPECT_EQ(FitsWorkArea(r), &board == boards) << context << " " << board.cx << " x " << board.cy;
      }
    }
  }
  EXPECT_GT(tooLarge, 0) << "a screen larger than a 29 x 29 board of 48-pixel tiles";
  // A 29 x 29 board is saved, which is too large for this screen with 48-pixel tiles; on the next
  // start the window opens oversized, and the action still pending shows that no box appeared.
  mq::Game.GameSettings.Columns = mq::Game.GameSettings.Rows = mq::MAX_BOARD_DIM;
  CloseMainWindow();
  WhenDialog("Marblequake", ReadBoxAndClose);
  ASSERT_NE(OpenMainWindow(), nullptr);
  GetWindowRect(Window(), &r);
  EXPECT_FALSE(FitsWorkArea(r));
  EXPECT_EQ(PendingDialogActions(), 1) << BoxText;
}

// A window that stands out of the work area on one side only moves back
// on that side alone, just inside; one inside it stays where it is.
TEST_F(RenderTest, WindowMovesBackOnlyWhereItStandsOut) {
  struct Case {
    int Right;  // pixels the window stands out on the right
    int Below;
  };
  const Case cases[] = {{40, 0}, {0, 40}, {0, 0}};
  RECT area, r;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  GetWindowRect(Window(), &r);
  const SIZE size = {r.right - r.left, r.bottom - r.top};
  for (const Case& c : cases) {
    // Away from the other side's edge, so that only a fault could move it there.
    const POINT at = {c.Right ? area.right - size.cx + c.Right : area.left + 20,
                      c.Below ? area.bottom - size.cy + c.Below : area.top + 20};
    SetWindowPos(Window(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RunCommand(IDM_SIZE_SMALL);
    GetWindowRect(Window(), &r);
    // A side that stood out is moved back so that the window touches that edge of the work area;
    // the other side keeps its coordinate.
    EXPECT_EQ(r.left, c.Right ? area.right - (r.right - r.left) : at.x) << c.Right << " " << c.Below;
    EXPECT_EQ(r.top, c.Below ? area.bottom - (r.bottom - r.top) : at.y) << c.Right << " " << c.Below;
  }
}

TEST_F(SpriteTest, NoFilesAtAllKeepTheDefaultGeometry) {
  // With no ball files the geometry stays 30 and 28, and cell (0,0), which holds colour 1, is
  // drawn as a plain tile in table entry 0.
  RunCommand(IDM_SHAPE_CUSTOM);
  EXPECT_EQ(P(), 30);
  EXPECT_EQ(T(), 28);
  EXPECT_EQ(Pixel(3 + 10, 3 + 10), mq::ColourTable[0]);
  RunCommand(IDM_SHAPE_ELLIPSE);
  EXPECT_EQ(P(), 30);
  // Going back to a built-in shape creates the first sprite again.
  EXPECT_NE(mq::GdiObjects[mq::FIRST_SPRITE], nullptr);
}

}  // namespace
}  // namespace mqtest

// BitmapFont8x8: the 8 by 8 font of bitmap text, 96 glyphs for the codes 20h to 7Fh.
//
// Byte r of a glyph is pixel row r counted upwards from the bottom of the cell (byte 0 is the
// descender row, byte 7 the top row); bit 7 of a byte is the leftmost pixel. Capitals and
// digits stand on byte 1; only , ; _ g j p q y reach down into byte 0; the rightmost column is
// blank in every glyph except _ and 7Fh, which keeps one blank column between characters.
#pragma once

#include <cstdint>

namespace sigma400 {

struct BitmapFont {
    uint8_t glyph[96][8];  // glyph code - 20h, then byte 0 (bottom row) to byte 7 (top row)
};

namespace bitmap_font_detail {

// The font drawn as a sheet: twelve bands of eight glyphs in code order. Each band is eight
// strings, the cell's top row (byte 7) first; a string holds the row of all eight glyphs,
// eight pixels each ('X' set, '.' clear) and one blank between glyphs.
inline constexpr int kCellStride = 9;
inline constexpr const char* kSheet[12 * 8] = {
    // 20h-27h: space ! " # $ % & '
    "........ ...X.... ..X..X.. .X...X.. ...X.... XX....X. ..XX.... ...X....",
    "........ ...X.... ..X..X.. .X...X.. .XXXXXX. XX...X.. .X..X... ...X....",
    "........ ...X.... ..X..X.. XXXXXXX. X..X.... ....X... ..XX.... ..X.....",
    "........ ...X.... ........ .X...X.. .XXXXX.. ...X.... .XX...X. ........",
    "........ ...X.... ........ XXXXXXX. ...X..X. ..X..... X..X.X.. ........",
    "........ ........ ........ .X...X.. XXXXXX.. .X...XX. X...X... ........",
    "........ ...X.... ........ .X...X.. ...X.... X....XX. .XXX.XX. ........",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // 28h-2Fh: ( ) * + , - . /
    "....X... ..X..... ........ ........ ........ ........ ........ ......X.",
    "...X.... ...X.... X..X..X. ...X.... ........ ........ ........ .....X..",
    "..X..... ....X... .X.X.X.. ...X.... ........ ........ ........ ....X...",
    "..X..... ....X... ..XXX... XXXXXXX. ........ .XXXXX.. ........ ...X....",
    "..X..... ....X... .X.X.X.. ...X.... ........ ........ ........ ..X.....",
    "...X.... ...X.... X..X..X. ...X.... ...XX... ........ ...XX... .X......",
    "....X... ..X..... ........ ........ ...XX... ........ ...XX... X.......",
    "........ ........ ........ ........ ..X..... ........ ........ ........",
    // 30h-37h: 0 1 2 3 4 5 6 7
    ".XXXXX.. ...X.... .XXXXX.. .XXXXX.. ....XX.. XXXXXXX. ..XXXX.. XXXXXXX.",
    "X....XX. ..XX.... X.....X. X.....X. ...X.X.. X....... .X...... ......X.",
    "X...X.X. .X.X.... ......X. ......X. ..X..X.. XXXXXX.. X....... .....X..",
    "X..X..X. ...X.... ..XXXX.. ...XXX.. .X...X.. ......X. XXXXXX.. ....X...",
    "X.X...X. ...X.... .X...... ......X. XXXXXXX. ......X. X.....X. ...X....",
    "XX....X. ...X.... X....... X.....X. .....X.. X.....X. X.....X. ...X....",
    ".XXXXX.. .XXXXX.. XXXXXXX. .XXXXX.. .....X.. .XXXXX.. .XXXXX.. ...X....",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // 38h-3Fh: 8 9 : ; < = > ?
    ".XXXXX.. .XXXXX.. ........ ........ ....X... ........ .X...... .XXXXX..",
    "X.....X. X.....X. ........ ........ ...X.... ........ ..X..... X.....X.",
    "X.....X. X.....X. ...XX... ...XX... ..X..... XXXXXXX. ...X.... ......X.",
    ".XXXXX.. .XXXXXX. ...XX... ...XX... .X...... ........ ....X... ....XX..",
    "X.....X. ......X. ........ ........ ..X..... XXXXXXX. ...X.... ...X....",
    "X.....X. .....X.. ...XX... ...XX... ...X.... ........ ..X..... ........",
    ".XXXXX.. .XXXX... ...XX... ...XX... ....X... ........ .X...... ...X....",
    "........ ........ ........ ..X..... ........ ........ ........ ........",
    // 40h-47h: @ A B C D E F G
    ".XXXXX.. ..XXX... XXXXXX.. .XXXXX.. XXXXX... XXXXXXX. XXXXXXX. .XXXXX..",
    "X.....X. .X...X.. X.....X. X.....X. X....X.. X....... X....... X.....X.",
    "X.XXX.X. X.....X. X.....X. X....... X.....X. X....... X....... X.......",
    "X.X.X.X. X.....X. XXXXXX.. X....... X.....X. XXXXX... XXXXX... X..XXXX.",
    "X.XXXX.. XXXXXXX. X.....X. X....... X.....X. X....... X....... X.....X.",
    "X....... X.....X. X.....X. X.....X. X....X.. X....... X....... X.....X.",
    ".XXXXX.. X.....X. XXXXXX.. .XXXXX.. XXXXX... XXXXXXX. X....... .XXXXX..",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // 48h-4Fh: H I J K L M N O
    "X.....X. .XXXXX.. ....XXX. X.....X. X....... X.....X. X.....X. .XXXXX..",
    "X.....X. ...X.... .....X.. X....X.. X....... XX...XX. XX....X. X.....X.",
    "X.....X. ...X.... .....X.. X...X... X....... X.X.X.X. X.X...X. X.....X.",
    "XXXXXXX. ...X.... .....X.. XXXX.... X....... X..X..X. X..X..X. X.....X.",
    "X.....X. ...X.... .....X.. X...X... X....... X.....X. X...X.X. X.....X.",
    "X.....X. ...X.... X....X.. X....X.. X....... X.....X. X....XX. X.....X.",
    "X.....X. .XXXXX.. .XXXX... X.....X. XXXXXXX. X.....X. X.....X. .XXXXX..",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // 50h-57h: P Q R S T U V W
    "XXXXXX.. .XXXXX.. XXXXXX.. .XXXXX.. XXXXXXX. X.....X. X.....X. X.....X.",
    "X.....X. X.....X. X.....X. X.....X. ...X.... X.....X. X.....X. X.....X.",
    "X.....X. X.....X. X.....X. X....... ...X.... X.....X. X.....X. X.....X.",
    "XXXXXX.. X.....X. XXXXXX.. .XXXXX.. ...X.... X.....X. .X...X.. X..X..X.",
    "X....... X...X.X. X...X... ......X. ...X.... X.....X. .X...X.. X.X.X.X.",
    "X....... X....X.. X....X.. X.....X. ...X.... X.....X. ..X.X... XX...XX.",
    "X....... .XXXX.X. X.....X. .XXXXX.. ...X.... .XXXXX.. ...X.... X.....X.",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // 58h-5Fh: X Y Z [ \ ] ^ _
    "X.....X. X.....X. XXXXXXX. ..XXXX.. X....... ..XXXX.. ...X.... ........",
    ".X...X.. .X...X.. .....X.. ..X..... .X...... .....X.. ..X.X... ........",
    "..X.X... ..X.X... ....X... ..X..... ..X..... .....X.. .X...X.. ........",
    "...X.... ...X.... ...X.... ..X..... ...X.... .....X.. X.....X. ........",
    "..X.X... ...X.... ..X..... ..X..... ....X... .....X.. ........ ........",
    ".X...X.. ...X.... .X...... ..X..... .....X.. .....X.. ........ ........",
    "X.....X. ...X.... XXXXXXX. ..XXXX.. ......X. ..XXXX.. ........ ........",
    "........ ........ ........ ........ ........ ........ ........ XXXXXXXX",
    // 60h-67h: ` a b c d e f g
    "..X..... ........ X....... ........ ......X. ........ ...XXX.. ........",
    "...X.... ........ X....... ........ ......X. ........ ..X..... ........",
    "....X... .XXXXX.. XXXXXX.. .XXXXX.. .XXXXXX. .XXXXX.. ..X..... .XXXXX..",
    "........ ......X. X.....X. X.....X. X.....X. X.....X. XXXXX... X.....X.",
    "........ .XXXXXX. X.....X. X....... X.....X. XXXXXXX. ..X..... X.....X.",
    "........ X.....X. X.....X. X.....X. X.....X. X....... ..X..... .XXXXXX.",
    "........ .XXXXXX. XXXXXX.. .XXXXX.. .XXXXXX. .XXXXX.. ..X..... ......X.",
    "........ ........ ........ ........ ........ ........ ........ .XXXXX..",
    // 68h-6Fh: h i j k l m n o
    "X....... ...X.... .....X.. X....... ..XX.... ........ ........ ........",
    "X....... ........ ........ X....... ...X.... ........ ........ ........",
    "XXXXXX.. ..XX.... ....XX.. X...X... ...X.... XXX.XX.. XXXXXX.. .XXXXX..",
    "X.....X. ...X.... .....X.. X..X.... ...X.... X..X..X. X.....X. X.....X.",
    "X.....X. ...X.... .....X.. XXX..... ...X.... X..X..X. X.....X. X.....X.",
    "X.....X. ...X.... .....X.. X..X.... ...X.... X..X..X. X.....X. X.....X.",
    "X.....X. ..XXX... .....X.. X...X... ..XXX... X..X..X. X.....X. .XXXXX..",
    "........ ........ .XXXX... ........ ........ ........ ........ ........",
    // 70h-77h: p q r s t u v w
    "........ ........ ........ ........ ........ ........ ........ ........",
    "........ ........ ........ ........ ..X..... ........ ........ ........",
    "XXXXXX.. .XXXXXX. X.XXXX.. .XXXXXX. XXXXXX.. X.....X. X.....X. X.....X.",
    "X.....X. X.....X. XX....X. X....... ..X..... X.....X. X.....X. X.....X.",
    "X.....X. X.....X. X....... .XXXXX.. ..X..... X.....X. .X...X.. X..X..X.",
    "XXXXXX.. .XXXXXX. X....... ......X. ..X..X.. X.....X. ..X.X... X.X.X.X.",
    "X....... ......X. X....... XXXXXX.. ...XX... .XXXXXX. ...X.... .X...X..",
    "X....... ......X. ........ ........ ........ ........ ........ ........",
    // 78h-7Fh: x y z { | } ~ and the solid block
    "........ ........ ........ ....XX.. ...X.... .XX..... ........ XXXXXXXX",
    "........ ........ ........ ...X.... ...X.... ...X.... ........ XXXXXXXX",
    ".X...X.. X.....X. XXXXXXX. ...X.... ...X.... ...X.... .XX..... XXXXXXXX",
    "..X.X... X.....X. ....XX.. .XX..... ...X.... ....XX.. X..X..X. XXXXXXXX",
    "...X.... X.....X. ..XX.... ...X.... ...X.... ...X.... ....XX.. XXXXXXXX",
    "..X.X... .XXXXXX. XX...... ...X.... ...X.... ...X.... ........ XXXXXXXX",
    ".X...X.. ......X. XXXXXXX. ....XX.. ...X.... .XX..... ........ XXXXXXXX",
    "........ .XXXXX.. ........ ........ ........ ........ ........ ........",
};

// Every row string is eight cells of '.' and 'X' with one blank between cells.
constexpr bool SheetWellFormed() {
    for (const char* row : kSheet) {
        for (int i = 0; i < 8 * kCellStride - 1; ++i) {
            const char c = row[i];
            if (i % kCellStride == 8 ? c != ' ' : (c != '.' && c != 'X')) return false;
        }
        if (row[8 * kCellStride - 1] != '\0') return false;
    }
    return true;
}
static_assert(SheetWellFormed(), "a row of the bitmap font sheet is malformed");

constexpr BitmapFont BuildBitmapFont() {
    BitmapFont font{};
    for (int g = 0; g < 96; ++g) {
        const int band = g / 8;
        const int cell = g % 8;
        for (int row = 0; row < 8; ++row) {  // row 0 is the top row, byte 7
            const char* text = kSheet[band * 8 + row] + cell * kCellStride;
            uint8_t bits = 0;
            for (int col = 0; col < 8; ++col) {
                if (text[col] == 'X') bits = static_cast<uint8_t>(bits | (0x80 >> col));
            }
            font.glyph[g][7 - row] = bits;
        }
    }
    return font;
}

}  // namespace bitmap_font_detail

inline constexpr BitmapFont kBitmapFont8x8 = bitmap_font_detail::BuildBitmapFont();

}  // namespace sigma400

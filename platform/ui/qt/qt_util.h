#pragma once
// Conversions between the window system's values and Qt's: texts, colours,
// fonts, pictures, keys and recorded drawings.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/backend.h"

class QPainter;

namespace ov::ui::qt {

QString ToQ(std::u16string_view text);
std::u16string FromQ(const QString& text);

QColor ToQColor(COLORREF c);
QRect ToQRect(const RECT& r);

// Texts with '&' prefixes as statics and drawn texts use them: "&&" is one
// ampersand, "&x" marks x as the mnemonic. Returns the text as shown.
QString StripMnemonics(const QString& text);

// Read once on the GUI thread when the implementation starts, so that fonts
// can be made on any thread: the screen's logical DPI and the desktop's
// user-interface font family.
void SetFontDefaults(int logical_dpi, const QString& ui_family);

// The real font for a description. Windows dialog faces map to the desktop's
// sans-serif font; sizes in points follow the screen's logical DPI the way
// the dialog font of the original platform does (rounded to whole pixels).
QFont ToQFont(const FontSpec& desc);

// Dialog base units of a real font: the average width of the 52 Latin
// letters (rounded) and the line height.
FontMetrics MeasureFont(const QFont& font);

// Decodes a picture blob (PNG, BMP with or without its file header, ICO) at
// the size the image asks for (its own size when width/height are 0). Pixels
// of `transparent` become fully transparent. Null pixmap when the bytes are
// not a picture. Results are cached per image object.
QPixmap ToPixmap(const ImagePtr& image, std::optional<COLORREF> transparent = std::nullopt,
                 QSize size = QSize());

// Renders a recorded drawing (client coordinates) with `painter`.
void PaintDrawList(QPainter& painter, const DrawList& ops);

// Virtual key of a Qt key (0 when the key has none) and the modifier bits of
// input.h.
UINT ToVirtualKey(int qt_key);
UINT ToModifiers(Qt::KeyboardModifiers mods);

// Text drawing flags for a static's style.
int StaticAlignment(DWORD style);

}  // namespace ov::ui::qt

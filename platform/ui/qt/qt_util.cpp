/*
 * Converts the window-system layer's values to Qt's and back: UTF-16 strings, colours, rectangles,
 * font descriptions, picture blobs, key codes and static styles. ToQFont uses the DPI and family
 * stored by SetFontDefaults, which should run first, or else 96 DPI and Qt's default family apply.
 * ToPixmap decodes blobs through Decode, which adds a bitmap file header when one is missing. It
 * keeps each result in a process-wide map keyed by image address, with a weak owner that detects
 * when that address is reused. PaintDrawList walks a recorded list of operations and sends images
 * through ToPixmap and text through DrawTextOp.
 */
#include "platform/ui/qt/qt_util.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"

namespace ov::ui::qt {

QString ToQ(std::u16string_view text) {
    // The length is passed explicitly, so the view need not be null-terminated and embedded nulls
    // survive.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQ(const QString& text) {
    // QString stores UTF-16 code units, so its buffer is read as char16_t and copied by size, not
    // up to a terminator.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

QColor ToQColor(COLORREF c) {
    // Only red, green and blue are taken; the colour stays fully opaque.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QRect ToQRect(const RECT& r) {
    // Width and height are clamped at zero, so an inverted RECT gives an empty QRect rather than a
    // negative size.
    return QRect(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
}

QString StripMnemonics(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Trace: "&&Save &As" gives "&Save As"; each '&' is skipped and the character after it is
    // copied as is.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            ++i;  // the ampersand goes; what follows stays (a second '&' too)
            // A trailing lone '&' has nothing after it and is dropped.
            if (i == text.size()) break;
        }
        out += text[i];
    }
    return out;
}

namespace {

// Faces the dialog templates and the programs name; none exist on a Linux
// desktop, so they become the desktop's own user-interface font.
bool IsWindowsUiFace(const QString& face) {
    // The comparison ignores case, and the empty entry sends an empty face name to the UI family
    // as well.
    static const char* const kFaces[] = {"MS Shell Dlg",
                                         "MS Shell Dlg 2",
                                         "MS Sans Serif",
                                         "Microsoft Sans Serif",
                                         "Tahoma",
                                         "Segoe UI",
                                         "Arial",
                                         "System",
                                         ""};
    for (const char* f : kFaces) {
        if (face.compare(QLatin1String(f), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Atomic so that fonts made on any thread read it; it stays 96 until SetFontDefaults runs.
std::atomic<int> g_dpi{96};
QString& UiFamily() {
    // Not atomic, so it must be written before other threads make fonts.
    static QString family;
    return family;
}

}  // namespace

void SetFontDefaults(int logical_dpi, const QString& ui_family) {
    // A DPI of zero or below falls back to 96.
    g_dpi.store(logical_dpi > 0 ? logical_dpi : 96);
    UiFamily() = ui_family;
}

QFont ToQFont(const FontSpec& desc) {
    const QString face = ToQ(desc.face);
    QFont font;
    if (IsWindowsUiFace(face)) {
        // An empty stored family gives Qt's default font.
        font = UiFamily().isEmpty() ? QFont() : QFont(UiFamily());
    } else {
        font = QFont(face);
    }
    // The hint lets Qt pick a sans-serif face when the named family is not installed.
    font.setStyleHint(QFont::SansSerif);
    // A positive height is used directly in pixels; otherwise the size in points goes through the
    // DPI.
    if (desc.height > 0) {
        font.setPixelSize(desc.height);
    } else {
        const int points = desc.points > 0 ? desc.points : 8;
        // Rounds to the nearest pixel: 8 pt at 96 DPI is (768+36)/72 = 11 px, and at 120 DPI
        // (960+36)/72 = 13 px. A missing size counts as 8 pt.
        font.setPixelSize(std::max(1, (points * g_dpi.load() + 36) / 72));
    }
    font.setWeight(
        static_cast<QFont::Weight>(std::clamp(desc.weight > 0 ? desc.weight : 400, 100, 900)));
    font.setItalic(desc.italic);
    font.setUnderline(desc.underline);
    return font;
}

FontMetrics MeasureFont(const QFont& font) {
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    FontMetrics m;
    // width/26 is twice the average over 52 letters, so adding 1 and halving rounds to nearest: a
    // width of 390 gives 15, then 16/2 = 8 for an average of 7.5.
    m.avg_char_width = std::max(1, (width / 26 + 1) / 2);
    m.char_height = std::max(1, fm.height());
    return m;
}

namespace {

std::uint32_t ReadLe32(const std::vector<std::uint8_t>& d, std::size_t at) {
    // Reading past the end gives 0 instead of failing, so a short blob yields zero header fields.
    if (at + 4 > d.size()) return 0;
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) |
           (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::uint16_t ReadLe16(const std::vector<std::uint8_t>& d, std::size_t at) {
    if (at + 2 > d.size()) return 0;
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

// A bitmap resource is stored without the 14-byte file header that picture
// readers expect; put one in front.
QByteArray WithBitmapFileHeader(const std::vector<std::uint8_t>& d) {
    const std::uint32_t header = ReadLe32(d, 0);
    std::uint32_t palette_entry = 4;
    std::uint32_t bits = 0, colors_used = 0, compression = 0;
    // A 12-byte core header keeps its bit count at offset 10 and uses 3-byte palette entries;
    // other headers keep the bit count at 14, compression at 16 and the used-colour count at 32.
    if (header == 12) {
        palette_entry = 3;
        bits = ReadLe16(d, 10);
    } else {
        bits = ReadLe16(d, 14);
        compression = ReadLe32(d, 16);
        colors_used = ReadLe32(d, 32);
    }
    std::uint32_t colors = colors_used;
    // With no explicit count, 8 bits or fewer means 2^bits palette entries: 8 bits gives 256, and
    // 24 bits gives none.
    if (colors == 0 && bits <= 8) colors = 1u << bits;
    // Only after a 40-byte header are three 4-byte masks added, and only for compression 3 or 6.
    std::uint32_t masks = (header == 40 && (compression == 3 || compression == 6)) ? 12 : 0;
    // Offset of the pixel data: an 8-bit image with a 40-byte header gives 14+40+0+256*4 = 1078.
    const std::uint32_t offset = 14 + header + masks + colors * palette_entry;
    const std::uint32_t total = 14 + static_cast<std::uint32_t>(d.size());
    QByteArray out;
    out.reserve(static_cast<qsizetype>(total));
    auto put32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out.append('B');
    out.append('M');
    // The file header is little-endian: total size, a zero reserved field, then the pixel offset.
    put32(total);
    put32(0);
    put32(offset);
    out.append(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size()));
    return out;
}

QImage Decode(const Image& image, QSize want) {
    const auto& d = image.data;
    if (d.empty()) return QImage();
    QByteArray bytes;
    const std::uint32_t first = ReadLe32(d, 0);
    // A blob counts as a bare bitmap only when it is longer than 40 bytes and its first dword is a
    // known info-header size; PNG and ICO blobs begin with other bytes.
    const bool bare_bitmap = (d.size() > 40 && (first == 12 || first == 40 || first == 52 ||
                                                first == 56 || first == 108 || first == 124));
    if (bare_bitmap) {
        bytes = WithBitmapFileHeader(d);
    } else {
        bytes =
            QByteArray(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size()));
    }
    // The buffer reads `bytes` in place, so both must outlive the reader, which they do as locals.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is chosen from the content, since there is no file name.
    reader.setDecideFormatFromContent(true);
    const int count = reader.imageCount();
    if (count > 1) {
        // Icons hold several sizes: take the one asked for, else the largest.
        QImage best;
        // Each frame is read in turn; frames that fail to decode are skipped.
        for (int i = 0; i < count; ++i) {
            if (!reader.jumpToImage(i)) break;
            QImage candidate = reader.read();
            if (candidate.isNull()) continue;
            // A frame of exactly the requested size returns at once; otherwise the widest wins,
            // and on a tie the earlier one stays.
            if (want.isValid() && candidate.size() == want) return candidate;
            if (best.isNull() || candidate.width() > best.width()) best = candidate;
        }
        // Null when no frame decoded.
        return best;
    }
    return reader.read();
}

// One decoded variant of an image, told apart by its transparency colour and its requested size.
struct CachedPixmap {
    std::optional<COLORREF> transparent;
    QSize size;
    QPixmap pixmap;
};
struct CacheEntry {
    // Lets the cache tell when the Image at this address is gone and a new object has reused it.
    std::weak_ptr<const Image> owner;
    std::vector<CachedPixmap> variants;
};

std::map<const Image*, CacheEntry>& PixmapCache() {
    static std::map<const Image*, CacheEntry> cache;
    return cache;
}

}  // namespace

QPixmap ToPixmap(const ImagePtr& image, std::optional<COLORREF> transparent, QSize size) {
    if (!image) return QPixmap();
    // An invalid size becomes the image's own size, so the cache key matches a request made with
    // that size explicitly.
    if (!size.isValid() && image->width > 0 && image->height > 0) {
        size = QSize(image->width, image->height);
    }
    auto& cache = PixmapCache();
    // Past 256 entries, each call sweeps out entries whose images have expired; live entries stay,
    // so the map can still grow.
    if (cache.size() > 256) {
        for (auto it = cache.begin(); it != cache.end();) {
            it = it->second.owner.expired() ? cache.erase(it) : std::next(it);
        }
    }
    auto& entry = cache[image.get()];
    // A new entry or a reused address clears the variants, so pixmaps of a freed image are not
    // returned.
    if (entry.owner.expired() || entry.owner.lock() != image) {
        entry.owner = image;
        entry.variants.clear();
    }
    for (const auto& v : entry.variants) {
        // Null pixmaps are cached as well, so an undecodable blob is not decoded again for the
        // same key.
        if (v.transparent == transparent && v.size == size) return v.pixmap;
    }
    QImage decoded = Decode(*image, size);
    if (!decoded.isNull()) {
        // A result of another size, such as a PNG or an icon with no matching frame, is stretched
        // to the exact size requested, ignoring aspect ratio.
        if (size.isValid() && decoded.size() != size) {
            decoded = decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        if (transparent) {
            // ARGB32 gives 32-bit pixels, so each scanline can be read as QRgb.
            decoded = decoded.convertToFormat(QImage::Format_ARGB32);
            const QRgb key =
                qRgb(GetRValue(*transparent), GetGValue(*transparent), GetBValue(*transparent));
            for (int y = 0; y < decoded.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(decoded.scanLine(y));
                for (int x = 0; x < decoded.width(); ++x) {
                    // Alpha is masked off before comparing, so pixels match on RGB alone; each
                    // match becomes 0, fully transparent.
                    if ((line[x] & 0x00FFFFFFu) == (key & 0x00FFFFFFu)) line[x] = 0;
                }
            }
        }
    }
    QPixmap pixmap = decoded.isNull() ? QPixmap() : QPixmap::fromImage(decoded);
    // Each miss appends a variant; the number per image is not bounded.
    entry.variants.push_back(CachedPixmap{transparent, size, pixmap});
    return pixmap;
}

namespace {

void DrawTextOp(QPainter& painter, const DrawOp& op) {
    // save/restore keeps this font and pen from carrying into later operations.
    painter.save();
    painter.setFont(ToQFont(op.font));
    painter.setPen(ToQColor(op.color));
    const QRect rect = ToQRect(op.rect);
    int flags = 0;
    // DT_CENTER wins over DT_RIGHT when both are set.
    if (op.format & DT_CENTER) {
        flags |= Qt::AlignHCenter;
    } else if (op.format & DT_RIGHT) {
        flags |= Qt::AlignRight;
    } else {
        flags |= Qt::AlignLeft;
    }
    const bool single = (op.format & DT_SINGLELINE) != 0;
    // Vertical centring applies only with DT_SINGLELINE; all other text is top-aligned and wraps
    // at words.
    flags |= (single && (op.format & DT_VCENTER)) ? Qt::AlignVCenter : Qt::AlignTop;
    if (!single) flags |= Qt::TextWordWrap;
    QString text = ToQ(op.text);
    const bool prefix = (op.format & DT_NOPREFIX) == 0;
    if (op.format & DT_END_ELLIPSIS) {
        // Elision measures the shown text, so the prefixes are stripped first, and elided text
        // gets no mnemonic underline.
        if (prefix) text = StripMnemonics(text);
        text = painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    } else if (prefix) {
        // Qt underlines the character after '&' and draws "&&" as one ampersand.
        flags |= Qt::TextShowMnemonic;
    }
    painter.drawText(rect, flags, text);
    painter.restore();
}

}  // namespace

void PaintDrawList(QPainter& painter, const DrawList& ops) {
    for (const DrawOp& op : ops) {
        switch (op.kind) {
            case DrawOp::Kind::FillRect:
                painter.fillRect(ToQRect(op.rect), ToQColor(op.color));
                break;
            case DrawOp::Kind::Image: {
                QSize size(op.rect.Width(), op.rect.Height());
                // A zero or negative width or height asks ToPixmap for the image's own size.
                if (size.width() <= 0 || size.height() <= 0) size = QSize();
                const QPixmap pixmap = ToPixmap(op.image, op.transparent, size);
                // The pixmap is drawn at its own size from the rect's top-left; when the size was
                // valid, ToPixmap has already scaled it to fit the rect.
                if (!pixmap.isNull()) painter.drawPixmap(op.rect.left, op.rect.top, pixmap);
                break;
            }
            case DrawOp::Kind::Text:
                DrawTextOp(painter, op);
                break;
            case DrawOp::Kind::FocusRect: {
                painter.save();
                painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
                painter.setBrush(Qt::NoBrush);
                // A 1-pixel pen makes drawRect cover one extra column and row, so shrinking by one
                // keeps the dotted outline inside the rect.
                painter.drawRect(ToQRect(op.rect).adjusted(0, 0, -1, -1));
                painter.restore();
                break;
            }
            case DrawOp::Kind::Line:
                painter.save();
                painter.setPen(ToQColor(op.color));
                // For lines the rect holds the two end points, not a box.
                painter.drawLine(op.rect.left, op.rect.top, op.rect.right, op.rect.bottom);
                painter.restore();
                break;
        }
    }
}

UINT ToVirtualKey(int key) {
    // Qt's letter, digit and F-key codes are contiguous, so an offset from the first one maps
    // them: Key_C gives 'C', Key_F3 gives VK_F1+2.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Tab:
        // Backtab also maps to Tab; the Shift state reaches the caller through ToModifiers.
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Insert:
            return 0x2D;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        default:
            // Any unlisted key gives 0, meaning it has no virtual key.
            return 0;
    }
}

UINT ToModifiers(Qt::KeyboardModifiers mods) {
    UINT out = 0;
    // Only Shift, Control and Alt are mapped; Meta and the keypad flag are dropped.
    if (mods & Qt::ShiftModifier) out |= input::kShift;
    if (mods & Qt::ControlModifier) out |= input::kControl;
    if (mods & Qt::AltModifier) out |= input::kAlt;
    return out;
}

int StaticAlignment(DWORD style) {
    // The low five bits hold the static's type; any type other than centre or right aligns left,
    // and every case is top-aligned.
    const DWORD kind = style & 0x1F;
    if (kind == SS_CENTER) return Qt::AlignHCenter | Qt::AlignTop;
    if (kind == SS_RIGHT) return Qt::AlignRight | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignTop;
}

}  // namespace ov::ui::qt

// BIFF8 is written by hand from the published record layouts (there is no maintained C or C++
// library for writing .xls on Debian); the compound-file container comes from libgsf.
#include "xlswriter.h"

#include "workbookio.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <QHash>
#include <QMap>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace ui {

namespace {

// Record numbers.
enum : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kCodepage = 0x0042,
    kWindow1 = 0x003D,
    kDateMode = 0x0022,
    kPrecision = 0x000E,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kPalette = 0x0092,
    kBoundSheet = 0x0085,
    kCountry = 0x008C,
    kSupBook = 0x01AE,
    kExternSheet = 0x0017,
    kName = 0x0018,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kDefaultRowHeight = 0x0225,
    kWsBool = 0x0081,
    kLeftMargin = 0x0026,
    kRightMargin = 0x0027,
    kTopMargin = 0x0028,
    kBottomMargin = 0x0029,
    kSetup = 0x00A1,
    kDefColWidth = 0x0055,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kRow = 0x0208,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kBlank = 0x0201,
    kWindow2 = 0x023E,
    kMergedCells = 0x00E5,
};

// Largest record body that Stream::record accepts. StringTable splits the shared strings into
// CONTINUE records at this size, and MERGEDCELLS stays under it by writing at most 1024 ranges per
// record (2 + 1024 × 8 = 8194 bytes).
constexpr int kMaxRecordData = 8224;
// XFs 0 to 14 are the style XFs written by writeGlobals, so cell XFs start here. Format index 0
// always maps to this XF, and ROW and COLINFO records use it as their default.
constexpr int kFirstCellXf = 15;

// The standard palette, colour indices 8 to 63.
constexpr std::array<Colour, 56> kDefaultPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080,
    0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080,
    0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF,
    0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00,
    0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399,
    0x333333};

// Little-endian record bytes.
class Bytes {
public:
    // Only the low byte is written, so callers must keep values in range; shortString relies on
    // names already cut to 31 characters.
    void u8(int v) { data_.append(char(v & 0xFF)); }
    void u16(int v) {
        const char b[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
        data_.append(b, 2);
    }
    void u32(quint32 v) {
        const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
        data_.append(b, 4);
    }
    // The double's bit pattern is written as two little-endian 32-bit halves, low half first,
    // whatever the host byte order.
    void f64(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        u32(quint32(bits & 0xFFFFFFFF));
        u32(quint32(bits >> 32));
    }
    // Characters of s from..from+count, one byte each (compressed) or as UTF-16.
    void chars(const QString& s, int from, int count, bool compressed) {
        // The compressed form keeps only the low byte of each character, so callers must check
        // compressible() first.
        if (compressed) {
            for (int i = from; i < from + count; ++i) data_.append(char(s.at(i).unicode()));
        } else if constexpr (std::endian::native == std::endian::little) {
            // On little-endian hosts QString's UTF-16 storage already has the file's byte order
            // and is copied as is.
            data_.append(reinterpret_cast<const char*>(s.utf16() + from), qsizetype(count) * 2);
        } else {
            for (int i = from; i < from + count; ++i) u16(s.at(i).unicode());
        }
    }
    // A string with a one-byte length.
    void shortString(const QString& s) {
        // The option byte after the length is 0 for one byte per character and 1 for UTF-16.
        const bool c = compressible(s);
        u8(int(s.size()));
        u8(c ? 0 : 1);
        chars(s, 0, int(s.size()), c);
    }
    // A string with a two-byte length.
    void longString(const QString& s) {
        const bool c = compressible(s);
        // The length is the character count, not the byte count.
        u16(int(s.size()));
        u8(c ? 0 : 1);
        chars(s, 0, int(s.size()), c);
    }
    void append(const QByteArray& b) { data_.append(b); }
    int size() const { return int(data_.size()); }
    const QByteArray& data() const { return data_; }
    QByteArray& data() { return data_; }
    void clear() { data_.resize(0); }  // keeps the buffer for the next record

    // Whether every character fits one byte (Latin-1), the "compressed" form of BIFF8 strings.
    static bool compressible(const QString& s) {
        for (QChar c : s)
            if (c.unicode() > 0xFF) return false;
        return true;
    }

private:
    QByteArray data_;
};

class Stream {
public:
    void record(quint16 type, const Bytes& body) { record(type, body.data()); }
    // Each record is a 2-byte type and a 2-byte body length followed by the body, so a record's
    // body starts 4 bytes after its position.
    void record(quint16 type, const QByteArray& body) {
        Q_ASSERT(body.size() <= kMaxRecordData);
        out_.u16(type);
        out_.u16(int(body.size()));
        out_.append(body);
    }
    int pos() const { return out_.size(); }
    QByteArray& data() { return out_.data(); }

private:
    Bytes out_;
};

// kind is the substream type: writeGlobals passes 0x0005 and writeSheet passes 0x0010.
void bof(Stream& s, int kind) {
    Bytes b;
    b.u16(0x0600);
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x06);
    s.record(kBof, b);
}

// Fonts that are equal in every field get the same key and so share one FONT record. The 0x1f
// separator keeps a font name from running into the point size.
QString fontKey(const CellFont& f) {
    return f.name + QLatin1Char('\x1f') + QString::number(f.points) + QLatin1Char(f.bold ? 'B' : 'b') +
           QLatin1Char(f.italic ? 'I' : 'i') + QLatin1Char(f.underline ? 'U' : 'u') + QString::number(f.charset) +
           QLatin1Char(':') + QString::number(f.colour);
}

class Palette {
public:
    // Starts from the standard 56 colours, which index() numbers 8 to 63.
    Palette() { std::copy(kDefaultPalette.begin(), kDefaultPalette.end(), colours_.begin()); }

    // Makes room for the colours in use: each one not in the palette takes an entry from the
    // end (the basic eight colours at the start stay); past 48 the nearest colour serves.
    void use(const QList<Colour>& colours) {
        // Replacement starts at the last entry and moves towards the front, so entries 55 down to
        // 8 can be replaced, which is 48 in all. Colours that are already in the palette take no
        // entry.
        int next = int(colours_.size()) - 1;
        for (Colour c : colours) {
            if (std::find(colours_.begin(), colours_.end(), c) != colours_.end()) continue;
            // Once the 48 entries are used up, further colours are dropped and index() gives them
            // the nearest remaining colour.
            if (next < 8) break;
            colours_[size_t(next--)] = c;
            changed_ = true;
        }
    }
    // Returns the palette number (position + 8) of an exact match, or else of the colour with the
    // least squared RGB distance; ties keep the lower position. For example, 0x010101 is at
    // distance 3 from black.
    int index(Colour c) const {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < int(colours_.size()); ++i) {
            const Colour p = colours_[size_t(i)];
            if (p == c) return i + 8;
            const long dr = long((p >> 16) & 0xFF) - long((c >> 16) & 0xFF);
            const long dg = long((p >> 8) & 0xFF) - long((c >> 8) & 0xFF);
            const long db = long(p & 0xFF) - long(c & 0xFF);
            const long d = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best + 8;
    }
    // Set only when use() replaced an entry; writeGlobals writes a PALETTE record only then.
    bool changed() const { return changed_; }
    void write(Stream& s) const {
        Bytes b;
        b.u16(int(colours_.size()));
        for (Colour c : colours_) {
            b.u8(int(c >> 16));
            b.u8(int(c >> 8));
            b.u8(int(c));
            b.u8(0);
        }
        s.record(kPalette, b);
    }

private:
    std::array<Colour, 56> colours_{};
    bool changed_ = false;
};

// Returns 0 for an empty or "General" format (any case), the built-in number for the listed codes,
// and -1 for any other code, which Writer then numbers as a custom format.
int builtInNumberFormat(const QString& f) {
    static const QHash<QString, int> builtIn{{QStringLiteral("0"), 1},         {QStringLiteral("0.00"), 2},
                                             {QStringLiteral("#,##0"), 3},     {QStringLiteral("#,##0.00"), 4},
                                             {QStringLiteral("0%"), 9},        {QStringLiteral("0.00%"), 10},
                                             {QStringLiteral("0.00E+00"), 11}, {QStringLiteral("@"), 49}};
    if (f.isEmpty() || f.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) return 0;
    return builtIn.value(f, -1);
}

// The shared string table: the SST record with its CONTINUE records and the EXTSST index.
class StringTable {
public:
    void reserve(int n) { index_.reserve(n); }
    // Every call counts as a reference, including duplicates, and equal strings share the index of
    // their first occurrence.
    int add(const QString& s) {
        ++references_;
        auto it = index_.constFind(s);
        if (it != index_.constEnd()) return it.value();
        const int i = int(strings_.size());
        strings_.append(s);
        index_.insert(s, i);
        return i;
    }

    void write(Stream& s) const {
        // Build the record bodies first, noting where every bucket's first string starts.
        const int perBucket = std::max(8, int(strings_.size()) / 128 + 1);
        std::vector<Bytes> records(1);
        records[0].u32(quint32(references_));
        records[0].u32(quint32(strings_.size()));
        struct Mark {
            int record, offset;
        };
        std::vector<Mark> marks;
        auto room = [&] { return kMaxRecordData - records.back().size(); };
        for (int i = 0; i < int(strings_.size()); ++i) {
            const QString& str = strings_.at(i);
            if (room() < 5) records.emplace_back();  // the header and a first character stay together
            // Each bucket's first string notes the record it lands in and its byte offset within
            // that record's body.
            if (i % perBucket == 0) marks.push_back({int(records.size()) - 1, records.back().size()});
            const bool compressed = Bytes::compressible(str);
            const int width = compressed ? 1 : 2;
            records.back().u16(int(str.size()));
            records.back().u8(compressed ? 0 : 1);
            int done = 0;
            while (done < str.size()) {
                int fits = room() / width;
                // When a record has no room left, the string continues in a new CONTINUE record,
                // which starts again with the option byte.
                if (fits == 0) {
                    records.emplace_back();
                    records.back().u8(compressed ? 0 : 1);  // a continued string repeats its option byte
                    fits = room() / width;
                }
                const int n = std::min(fits, int(str.size()) - done);
                records.back().chars(str, done, n, compressed);
                done += n;
            }
        }
        // Each record's stream position is noted so EXTSST can give absolute offsets.
        std::vector<int> starts;
        for (size_t r = 0; r < records.size(); ++r) {
            starts.push_back(s.pos());
            s.record(r == 0 ? kSst : kContinue, records[r]);
        }
        Bytes ext;
        ext.u16(perBucket);
        for (const Mark& m : marks) {
            // The absolute offset adds the 4-byte record header to the offset within the body, and
            // the next field holds that same offset measured from the start of the record.
            ext.u32(quint32(starts[size_t(m.record)] + 4 + m.offset));
            ext.u16(4 + m.offset);
            ext.u16(0);
        }
        s.record(kExtSst, ext);
    }

private:
    QStringList strings_;
    QHash<QString, int> index_;
    qint64 references_ = 0;
};

// Characters listed here and control characters become '_', an empty name becomes Sheet1, and the
// result is cut to 31 characters.
QString sheetName(const Workbook& book) {
    QString name = book.sheetName().trimmed();
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    if (name.isEmpty()) name = QStringLiteral("Sheet1");
    return name.left(31);
}

class Writer {
public:
    explicit Writer(const Workbook& book) : book_(book) {}

    // collectFormats must run first: writeGlobals needs the fonts, palette and XF numbers it fills
    // in, and writeSheet needs xfOf_.
    QByteArray run() {
        collectFormats();
        Stream s;
        writeGlobals(s);
        // The sheet's position goes into BOUNDSHEET, written before it.
        const int sheetPos = s.pos();
        writeSheet(s);
        QByteArray data = s.data();
        const quint32 pos = quint32(sheetPos);
        // Patches the 4 little-endian bytes of BOUNDSHEET's position field in the copy of the
        // stream, now that the sheet's offset is known.
        for (int k = 0; k < 4; ++k) data[boundSheetPosField_ + k] = char((pos >> (8 * k)) & 0xFF);
        return data;
    }

private:
    // Maps every format in use to an XF record, every font to a FONT record.
    void collectFormats() {
        // Format index 0 is reserved for kFirstCellXf even when no cell uses it. Other formats are
        // numbered 16, 17 and so on, in order of first use, scanning row by row; for example, a
        // book that uses formats 0 and 7 gives xfOf_[7] = 16.
        xfOf_.assign(size_t(book_.formatCount()), -1);
        used_.push_back(0);
        xfOf_[0] = kFirstCellXf;
        for (int r = 1; r <= book_.lastRow(); ++r)
            for (int c = 1; c <= book_.lastCol(); ++c) {
                const int f = book_.formatIndex(r, c);
                if (xfOf_[size_t(f)] >= 0) continue;
                xfOf_[size_t(f)] = kFirstCellXf + int(used_.size());
                used_.push_back(f);
            }
        // A book whose cells use too many distinct formats is refused with WorkbookError before
        // anything is written.
        if (kFirstCellXf + used_.size() > 4000)
            throw WorkbookError(QStringLiteral("工作簿的单元格格式过多(%1种), Excel 97 文件最多约4000种").arg(used_.size()));

        QList<Colour> colours;
        auto addColour = [&](Colour c) {
            if (!colours.contains(c)) colours << c;
        };
        const CellFont defaultFont = book_.defaultFormat().font;
        fontOf_.insert(fontKey(defaultFont), 0);
        fonts_.push_back(defaultFont);
        for (int f : used_) {
            const CellFormat& fmt = book_.formatAt(f);
            addColour(fmt.font.colour);
            for (const BorderLine* l : {&fmt.left, &fmt.right, &fmt.top, &fmt.bottom})
                if (l->style != LineStyle::None) addColour(l->colour);
            if (fmt.fill) addColour(*fmt.fill);
            const QString key = fontKey(fmt.font);
            if (!fontOf_.contains(key)) {
                // Font numbers skip 4.
                const int n = int(fonts_.size()) + 3;  // fonts_ holds font 0 once; records 1..3 repeat it
                fontOf_.insert(key, n + 1);
                fonts_.push_back(fmt.font);
            }
            // Custom codes are numbered from 164 in order of first use, while writeGlobals writes
            // them in QMap key order; each code keeps its number either way.
            if (builtInNumberFormat(fmt.numberFormat) < 0 && !customFormats_.contains(fmt.numberFormat))
                customFormats_.insert(fmt.numberFormat, 164 + int(customFormats_.size()));
        }
        palette_.use(colours);
    }

    void writeFont(Stream& s, const CellFont& f) {
        Bytes b;
        // The size is stored in twentieths of a point after clamping to 1–409; for example, 10.5
        // points become 210.
        b.u16(int(std::lround(std::clamp(f.points, 1.0, 409.0) * 20)));
        b.u16((f.bold ? 0x01 : 0) | (f.italic ? 0x02 : 0));  // the bold bit repeats the weight, as readers expect
        b.u16(palette_.index(f.colour));
        b.u16(f.bold ? 700 : 400);
        b.u16(0);
        b.u8(f.underline ? 1 : 0);
        b.u8(0);
        b.u8(f.charset);
        b.u8(0);
        b.shortString(f.name.left(31));
        s.record(kFont, b);
    }

    void writeXf(Stream& s, const CellFormat& f, bool style) {
        Bytes b;
        // Style XFs always refer to font 0 and number format 0; cell XFs look up the font number
        // that collectFormats assigned.
        b.u16(style ? 0 : fontOf_.value(fontKey(f.font), 0));
        int fmt = builtInNumberFormat(f.numberFormat);
        if (fmt < 0) fmt = customFormats_.value(f.numberFormat);
        b.u16(style ? 0 : fmt);
        b.u16(style ? 0xFFF5 : 0x0001);
        // The numeric values of HAlign and VAlign go into the file unchanged, so reordering those
        // enums changes the output; wrap is bit 0x08.
        b.u8(int(f.hAlign) | (f.wrap ? 0x08 : 0) | (int(f.vAlign) << 4));
        b.u8(0);
        b.u8(0);
        b.u8(style ? 0 : 0xFC);
        auto icv = [&](const BorderLine& l) { return l.style == LineStyle::None ? 0 : palette_.index(l.colour); };
        // The LineStyle values of the four sides are packed in 4-bit fields, and the side colours
        // are packed as 7-bit palette numbers. A side without a line gets colour 0.
        const quint32 border1 = quint32(f.left.style) | (quint32(f.right.style) << 4) | (quint32(f.top.style) << 8) |
                                (quint32(f.bottom.style) << 12) | (quint32(icv(f.left)) << 16) |
                                (quint32(icv(f.right)) << 23);
        const quint32 border2 = quint32(icv(f.top)) | (quint32(icv(f.bottom)) << 7) | ((f.fill ? 1u : 0u) << 26);
        b.u32(border1);
        b.u32(border2);
        // Without a fill, 64 is written instead of a palette number.
        const int fore = f.fill ? palette_.index(*f.fill) : 64;
        b.u16(fore | (65 << 7));
        s.record(kXf, b);
    }

    void writeGlobals(Stream& s) {
        bof(s, 0x0005);
        Bytes b;
        b.u16(1200);  // UTF-16
        s.record(kCodepage, b);
        b.clear();
        b.u16(0);
        b.u16(0);
        b.u16(0x4000);
        b.u16(0x2000);
        b.u16(0x0038);
        b.u16(0);
        b.u16(0);
        b.u16(1);
        b.u16(0x0258);
        s.record(kWindow1, b);
        b.clear();
        b.u16(0);
        s.record(kDateMode, b);
        b.clear();
        b.u16(1);
        s.record(kPrecision, b);

        // Font 0 is written four times to fill records 0 to 3, so the font numbers in fontOf_ (5
        // and up) point past the unused number 4.
        for (int i = 0; i < 4; ++i) writeFont(s, fonts_.front());
        for (size_t i = 1; i < fonts_.size(); ++i) writeFont(s, fonts_[i]);

        for (auto it = customFormats_.constBegin(); it != customFormats_.constEnd(); ++it) {
            b.clear();
            b.u16(it.value());
            b.longString(it.key());
            s.record(kFormat, b);
        }

        const CellFormat plain;
        for (int i = 0; i < kFirstCellXf; ++i) writeXf(s, plain, true);
        // Cell XFs follow in used_ order, which is the order xfOf_ numbered them from
        // kFirstCellXf.
        for (int f : used_) writeXf(s, book_.formatAt(f), false);

        b.clear();
        b.u16(0x8000);
        b.u8(0);
        b.u8(0xFF);
        s.record(kStyle, b);
        if (palette_.changed()) palette_.write(s);

        b.clear();
        b.u32(0);  // the sheet's position, filled in at the end
        b.u16(0);
        b.shortString(sheetName(book_));
        // Position of the record's first body field: the current stream position plus the 4-byte
        // record header, used later by run() to patch in the sheet's offset.
        boundSheetPosField_ = s.pos() + 4;
        s.record(kBoundSheet, b);

        b.clear();
        b.u16(86);
        b.u16(86);
        s.record(kCountry, b);

        if (auto titles = printTitles()) {
            b.clear();
            b.u16(1);
            b.u8(0x01);
            b.u8(0x04);
            s.record(kSupBook, b);
            b.clear();
            b.u16(1);
            b.u16(0);
            b.u16(0);
            b.u16(0);
            s.record(kExternSheet, b);
            b.clear();
            b.u16(0x0020);  // built-in name
            b.u8(0);
            b.u8(1);
            b.u16(11);
            b.u16(0);
            b.u16(1);  // local to sheet 1
            b.u8(0);
            b.u8(0);
            b.u8(0);
            b.u8(0);
            b.u8(0);
            b.u8(0x07);  // Print_Titles
            b.u8(0x3B);  // area reference in another sheet
            b.u16(0);
            // The title rows are converted to zero-based row numbers; the column range written is
            // 0 to 0xFF.
            b.u16(titles->first - 1);
            b.u16(titles->second - 1);
            b.u16(0);
            b.u16(0xFF);
            s.record(kName, b);
        }

        // Strings go into the table in cell order.
        int texts = 0;
        for (int r = 1; r <= book_.lastRow(); ++r)
            for (int c = 1; c <= book_.lastCol(); ++c) texts += book_.type(r, c) == Workbook::CellType::Text;
        strings_.reserve(texts);
        sstIndex_.reserve(size_t(texts));
        // Text cells are visited row by row, left to right, and writeSheet reads sstIndex_ in that
        // same order; the two loops must stay in step or cells get the wrong strings.
        for (int r = 1; r <= book_.lastRow(); ++r)
            for (int c = 1; c <= book_.lastCol(); ++c)
                if (book_.type(r, c) == Workbook::CellType::Text) sstIndex_.push_back(strings_.add(book_.text(r, c)));
        strings_.write(s);
        s.record(kEof, QByteArray());
    }

    std::optional<std::pair<int, int>> printTitles() const {
        auto t = book_.printTitleRows();
        // No titles when none are set or when they start past the last row (or past row 1 in an
        // empty book). The end is clamped to the last row but never before the start; for example,
        // titles 2–10 in a 5-row book give 2–5.
        if (!t || t->first > std::max(1, book_.lastRow())) return std::nullopt;
        return std::pair{t->first, std::min(t->second, std::max(t->first, book_.lastRow()))};
    }

    void writeSheet(Stream& s) {
        bof(s, 0x0010);
        Bytes b;
        b.u16(0);
        b.u16(Workbook::DefaultRowHeight);
        s.record(kDefaultRowHeight, b);
        b.clear();
        b.u16(0x04C1);
        s.record(kWsBool, b);
        for (auto [type, inches] : {std::pair{kLeftMargin, 0.75}, std::pair{kRightMargin, 0.75},
                                    std::pair{kTopMargin, 1.0}, std::pair{kBottomMargin, 1.0}}) {
            b.clear();
            b.f64(inches);
            s.record(type, b);
        }
        b.clear();
        b.u16(9);  // A4
        b.u16(100);
        b.u16(1);
        b.u16(1);
        b.u16(1);
        b.u16(book_.printOrientation() == Orientation::Portrait ? 0x02 : 0x00);
        b.u16(600);
        b.u16(600);
        b.f64(0.5);
        b.f64(0.5);
        b.u16(1);
        s.record(kSetup, b);
        b.clear();
        b.u16(Workbook::DefaultColWidth / 256);
        s.record(kDefColWidth, b);
        // Every column up to the last one gets its width; a width of 0 also sets the hidden flag.
        for (int c = 1; c <= book_.lastCol(); ++c) {
            b.clear();
            b.u16(c - 1);
            b.u16(c - 1);
            b.u16(book_.colWidth(c));
            b.u16(kFirstCellXf);
            b.u16(book_.colWidth(c) == 0 ? 0x0001 : 0);
            b.u16(0);
            s.record(kColInfo, b);
        }
        b.clear();
        b.u32(0);
        b.u32(quint32(book_.lastRow()));
        b.u16(0);
        b.u16(book_.lastCol());
        b.u16(0);
        s.record(kDimensions, b);

        size_t nextString = 0;
        for (int r = 1; r <= book_.lastRow(); ++r) {
            int first = 0, last = 0;
            for (int c = 1; c <= book_.lastCol(); ++c)
                if (!book_.isEmpty(r, c) || book_.formatIndex(r, c) != 0) {
                    if (!first) first = c;
                    last = c;
                }
            // A row with no such cells and the default height is not written at all.
            if (!first && !book_.hasCustomHeight(r)) continue;
            b.clear();
            b.u16(r - 1);
            b.u16(first ? first - 1 : 0);
            // The stored end column is one past the last cell in zero-based terms, which equals
            // the one-based last.
            b.u16(first ? last : 0);
            b.u16(book_.rowHeight(r));
            b.u16(0);
            b.u16(0);
            b.u16(0x0100 | (book_.hasCustomHeight(r) ? 0x0040 : 0));
            b.u16(kFirstCellXf);
            s.record(kRow, b);
            for (int c = first; first && c <= last; ++c) {
                const int xf = xfOf_[size_t(book_.formatIndex(r, c))];
                b.clear();
                b.u16(r - 1);
                b.u16(c - 1);
                b.u16(xf);
                switch (book_.type(r, c)) {
                case Workbook::CellType::Text:
                    // Text cells take their string numbers in the order in which writeGlobals
                    // added them.
                    b.u32(quint32(sstIndex_[nextString++]));
                    s.record(kLabelSst, b);
                    break;
                case Workbook::CellType::Number:
                    b.f64(book_.number(r, c));
                    s.record(kNumber, b);
                    break;
                case Workbook::CellType::Empty:
                    // Empty cells inside the range are written as BLANK only when formatted, so
                    // unformatted gaps produce no record.
                    if (book_.formatIndex(r, c) != 0) s.record(kBlank, b);
                    break;
                }
            }
        }

        b.clear();
        b.u16(0x06B6);
        b.u16(0);
        b.u16(0);
        b.u16(0x40);
        b.u16(0);
        b.u16(0);
        b.u16(0);
        b.u32(0);
        s.record(kWindow2, b);

        const auto& merged = book_.mergedRanges();
        // Merged ranges go in records of at most 1024, which keeps each body under kMaxRecordData.
        for (int i = 0; i < merged.size(); i += 1024) {
            const int n = std::min(1024, int(merged.size()) - i);
            b.clear();
            b.u16(n);
            for (int k = i; k < i + n; ++k) {
                b.u16(merged[k].row1 - 1);
                b.u16(merged[k].row2 - 1);
                b.u16(merged[k].col1 - 1);
                b.u16(merged[k].col2 - 1);
            }
            s.record(kMergedCells, b);
        }
        s.record(kEof, QByteArray());
    }

    const Workbook& book_;
    std::vector<int> xfOf_;   // format index -> XF number (-1 unused)
    std::vector<int> used_;   // format indices in XF order
    std::vector<CellFont> fonts_;
    QHash<QString, int> fontOf_;
    QMap<QString, int> customFormats_;
    Palette palette_;
    StringTable strings_;
    std::vector<int> sstIndex_;
    int boundSheetPosField_ = 0;
};

void initGsf() {
    static std::once_flag once;
    // gsf_init runs once per process, even when several threads write files at the same time.
    std::call_once(once, [] { gsf_init(); });
}

}  // namespace

QByteArray biff8Stream(const Workbook& book) { return Writer(book).run(); }

QByteArray excel97Data(const Workbook& book) {
    // The BIFF8 stream is built before any libgsf object exists, so a WorkbookError from Writer
    // leaks nothing.
    const QByteArray stream = biff8Stream(book);
    initGsf();
    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    // The class id spreadsheet programs use to recognise an Excel 97 workbook.
    static const guint8 kExcelClsid[16] = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole), kExcelClsid);
    GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
    // Failures are gathered in ok rather than returned early, so every libgsf object is still
    // closed and released.
    bool ok = child && gsf_output_write(child, gsize(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
    if (child) {
        ok = gsf_output_close(child) && ok;
        g_object_unref(child);
    }
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    QByteArray file;
    // The bytes are copied only after the OLE container has been closed, because closing writes
    // the container's remaining structures into the sink.
    if (ok) {
        const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        file = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(gsf_output_size(sink)));
    }
    if (!gsf_output_is_closed(sink)) gsf_output_close(sink);
    g_object_unref(sink);
    // Thrown only after every libgsf object has been released.
    if (!ok) throw WorkbookError(QStringLiteral("生成 Excel 文件失败"));
    return file;
}

// The whole file is built in memory before writeFileAtomically is called, so a failure while
// building never reaches the file at path.
void writeExcel97(const Workbook& book, const QString& path) { writeFileAtomically(path, excel97Data(book)); }

}  // namespace ui

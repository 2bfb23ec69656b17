// Test tool: writes Paradox fixture folders from a JSON description and reads
// tables back as the reference reader of the tests. It links pxlib, which no
// library or program of the product may link.
//
//   vlm_pxfixture write <folder> < description.json
//   vlm_pxfixture read <table.db>      (JSON on stdout)
//   vlm_pxfixture scan <table.db>      (decodes every value; prints the rows
//                                       and the milliseconds it took)
//
// Description: {"tables": [{"file": "A.DB", "codepage": 866, "blob": "A.MB",
//   "fields": [{"name": "Name", "type": "A", "len": 20}, ...],
//   "rows": [[value, ...], ...]}]}
// Types: A alpha, D date "yyyy-MM-dd", S short, I long, $ currency,
// N number, L logical, M memo, B binary (hex), T time (ms), @ timestamp
// ("yyyy-MM-ddThh:mm:ss.zzz"), + auto-increment, # BCD (text; len = decimals),
// Y bytes (hex). null is a Null value. Texts are UTF-8 in the description and
// go to the table in its code page.
extern "C" {
#include <paradox.h>
}

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

// Ends the process with exit code 2, so callers need no error path of their own. Nothing is
// undone: a table that was being written stays on disk as far as it got.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "vlm_pxfixture: %s\n", what.c_str());
    std::exit(2);
}

// pxlib 0.6.8 cannot open a ".MB" file (it overruns its stack), so the
// reference read leaves memo and BLOB values out: the tests take those from
// the description that wrote them.
bool g_reading = false;

// pxlib reports its problems here. Warnings are dropped, and so are messages containing "blob"
// once readTable has set g_reading; any other message ends the program, often before the caller
// gets to test the return value.
void onError(pxdoc_t*, int type, const char* msg, void*) {
    if (type == PX_Warning || (g_reading && std::strstr(msg, "blob")))
        return;
    fail(std::string("pxlib: ") + msg);
}

// Converts the whole text in one iconv call. The output buffer has four bytes for each input byte
// plus four, ample for UTF-8 and the two code pages used here, so a failure points to the text
// itself. One Cyrillic letter is 2 bytes of UTF-8: the buffer has 12, one is written, 11 are left
// and the result is cut to 1.
QByteArray convert(const QByteArray& in, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        fail("iconv cannot convert");
    QByteArray out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1))
        fail("text not in the code page: " + in.toStdString());
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(dstLeft));
    return out;
}

// Any number other than 866 selects CP1251.
const char* charset(int codepage) {
    return codepage == 866 ? "CP866" : "CP1251";
}

// Ties a type letter of the description to pxlib's type number and to the length used when the
// description gives no "len". Alpha and bytes fields have 0 there, so their length has to come
// from the description.
struct TypeInfo {
    char letter;
    int type;
    int defaultLen;
};
const TypeInfo kTypes[] = {{'A', pxfAlpha, 0},    {'D', pxfDate, 4},      {'S', pxfShort, 2},
                           {'I', pxfLong, 4},     {'$', pxfCurrency, 8},  {'N', pxfNumber, 8},
                           {'L', pxfLogical, 1},  {'M', pxfMemoBLOb, 10}, {'B', pxfBLOb, 10},
                           {'T', pxfTime, 4},     {'@', pxfTimestamp, 8}, {'+', pxfAutoInc, 4},
                           {'#', pxfBCD, 17},     {'Y', pxfBytes, 0},     {'F', pxfFmtMemoBLOb, 10},
                           {'G', pxfGraphic, 10}, {'O', pxfOLE, 10}};

// An empty text or one of several letters matches nothing and ends in fail(). The reference points
// into the static kTypes, so writeTable may keep its address.
const TypeInfo& typeOf(const QString& letter) {
    for (const TypeInfo& t : kTypes)
        if (letter.size() == 1 && letter[0] == QChar(t.letter))
            return t;
    fail("unknown field type " + letter.toStdString());
}

// Turns pxlib's serial day number into the day count Paradox stores, where 1 January of year 1 is
// day 1. 1970-01-01 is serial day 2440588 and becomes 719163.
long paradoxDay(const QDate& d) {
    return PX_GregorianToSdn(d.year(), d.month(), d.day()) - 1721425;
}

// Second pass over a finished table: writes the BCD values that writeTable stored as Null. pxlib
// is used to find where each record lies in the file and to encode the digits, while the bytes
// themselves go in through stdio. The table must be closed by its writer first, and the n-th
// record read is taken to be the n-th row inserted.
template <class Values>
void patchBcd(const QByteArray& path, const std::vector<pxfield_t>& fields, const Values& values) {
    pxdoc_t* doc = PX_new2(onError, nullptr, nullptr, nullptr);
    if (PX_open_file(doc, path.constData()) < 0)
        fail("cannot reopen " + path.toStdString());
    std::vector<long> positions;
    QByteArray record(PX_get_recordsize(doc), '\0');
    for (int r = 0; r < PX_get_num_records(doc); ++r) {
        pxdatablockinfo_t info;
        int deleted = 0;
        // This variant also reports the record's position in the file, which the seek below needs.
        if (!PX_get_record2(doc, r, record.data(), &deleted, &info))
            fail("cannot read back " + path.toStdString());
        positions.push_back(info.recordpos);
    }
    FILE* out = std::fopen(path.constData(), "r+b");
    for (const auto& v : values) {
        // Fields lie one after another in the record, so the offset is the sum of the lengths
        // before it: after an alpha of 20 and a long of 4 it is 24. That is why px_flen has to
        // hold the stored size, 17 for BCD, and not the decimals.
        int offset = 0;
        for (int i = 0; i < v.field; ++i)
            offset += fields[size_t(i)].px_flen;
        char bytes[17];
        // The number passed here is the count of decimals, while the encoded value always fills 17
        // bytes.
        PX_put_data_bcd(doc, bytes, fields[size_t(v.field)].px_fdc, const_cast<char*>(v.text.constData()));
        std::fseek(out, positions[size_t(v.row)] + offset, SEEK_SET);
        std::fwrite(bytes, 1, 17, out);
    }
    std::fclose(out);
    PX_close(doc);
    PX_delete(doc);
}

// Writes one table in a fixed order: field definitions, the empty file, its code page and BLOB
// file, then the rows. BCD values are collected on the way and patched in after the file is
// closed.
void writeTable(const QString& folder, const QJsonObject& table) {
    const QString file = table["file"].toString();
    const int codepage = table["codepage"].toInt(1251);
    const QJsonArray fields = table["fields"].toArray();
    std::vector<pxfield_t> pxf(size_t(fields.size()));
    std::vector<QByteArray> names;
    std::vector<const TypeInfo*> types;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QJsonObject f = fields[i].toObject();
        const TypeInfo& t = typeOf(f["type"].toString());
        names.push_back(convert(f["name"].toString().toUtf8(), "UTF-8", charset(codepage)));
        types.push_back(&t);
        pxf[size_t(i)].px_ftype = char(t.type);
        // For BCD, "len" in the description means decimals. {"type": "#", "len": 4} gives px_fdc 4
        // and px_flen 17; without "len" there are 2 decimals.
        int len = f["len"].toInt(t.defaultLen);
        pxf[size_t(i)].px_flen = len;
        pxf[size_t(i)].px_fdc = t.type == pxfBCD ? f["len"].toInt(2) : 0;
        if (t.type == pxfBCD)
            pxf[size_t(i)].px_flen = 17;
    }
    for (size_t i = 0; i < pxf.size(); ++i) {
        // The extra byte copies the terminating zero that QByteArray keeps behind its data.
        pxf[i].px_fname = static_cast<char*>(std::malloc(size_t(names[i].size()) + 1));
        std::memcpy(pxf[i].px_fname, names[i].constData(), size_t(names[i].size()) + 1);
    }
    // pxlib gets its own malloc'ed copy of the definitions, which nothing here frees. pxf stays
    // with this function because patchBcd still reads lengths and decimals from it after
    // PX_delete. The name pointers are shared by both copies.
    pxfield_t* heapFields = static_cast<pxfield_t*>(std::malloc(sizeof(pxfield_t) * pxf.size()));
    std::memcpy(heapFields, pxf.data(), sizeof(pxfield_t) * pxf.size());

    pxdoc_t* doc = PX_new2(onError, nullptr, nullptr, nullptr);
    const QByteArray path = QDir(folder).filePath(file).toLocal8Bit();
    if (PX_create_file(doc, heapFields, int(pxf.size()), path.constData(), pxfFileTypNonIndexDB) < 0)
        fail("cannot create " + path.toStdString());
    PX_set_value(doc, "codepage", float(codepage));
    PX_set_parameter(doc, "tablename", QFileInfo(file).completeBaseName().toLocal8Bit().constData());
    // The BLOB file is attached before the first insert, since the memo and binary values arrive
    // with the rows.
    if (table.contains("blob")) {
        const QByteArray blob = QDir(folder).filePath(table["blob"].toString()).toLocal8Bit();
        if (PX_set_blob_file(doc, blob.constData()) < 0)
            fail("cannot create " + blob.toStdString());
    }
    // "repeat": the rows given are written round and round up to this many.
    QJsonArray rows = table["rows"].toArray();
    const int repeat = table["repeat"].toInt(0);
    // Three rows with "repeat": 7 are written as 0 1 2 0 1 2 0. A number below the count of given
    // rows cuts nothing off, and the test for empty rows avoids a remainder by zero.
    if (repeat > 0 && !rows.isEmpty()) {
        // A separate copy, because rows grows inside the loop and the remainder must be taken by
        // the original count.
        const QJsonArray given = rows;
        while (rows.size() < repeat)
            rows.append(given[rows.size() % given.size()]);
    }
    // Owns the converted bytes of the current row. The pxlib values only point into them, so they
    // must live until PX_insert_record has returned; the next row then clears them.
    std::vector<QByteArray> keep;
    struct BcdValue {
        int row;
        int field;
        QByteArray text;
    };
    std::vector<BcdValue> bcd;
    int rowCount = 0;
    for (const QJsonValue& rowValue : rows) {
        const QJsonArray row = rowValue.toArray();
        std::vector<pxval_t*> vals(pxf.size());
        keep.clear();
        keep.reserve(pxf.size());
        for (size_t i = 0; i < pxf.size(); ++i) {
            pxval_t* v;
            MAKE_PXVAL(doc, v);
            v->type = types[i]->type;
            // A row shorter than the field list is allowed: the fields it lacks become Null.
            const QJsonValue in = qsizetype(i) < row.size() ? row[qsizetype(i)] : QJsonValue();
            if (in.isNull() || in.isUndefined()) {
                v->isnull = 1;
            } else {
                switch (types[i]->type) {
                case pxfAlpha:
                case pxfMemoBLOb:
                case pxfFmtMemoBLOb:
                    keep.push_back(convert(in.toString().toUtf8(), "UTF-8", charset(codepage)));
                    break;
                case pxfBLOb:
                case pxfBytes:
                case pxfGraphic:
                case pxfOLE:
                    keep.push_back(QByteArray::fromHex(in.toString().toLatin1()));
                    break;
                case pxfBCD:
                    // pxlib's record writer encodes BCD with the field's
                    // length as decimals; the value is put in afterwards.
                    v->isnull = 1;
                    // Remembers the 0-based row and field for patchBcd. A BCD value that is null
                    // in the description never gets here and simply stays Null.
                    bcd.push_back({rowCount, int(i), in.toString().toLatin1()});
                    break;
                case pxfDate:
                    v->value.lval = paradoxDay(QDate::fromString(in.toString(), Qt::ISODate));
                    break;
                case pxfTimestamp: {
                    // A timestamp is stored as milliseconds: the day count times 86400000 plus the
                    // time of day. 1970-01-01T00:00:01.500 gives 719163 * 86400000 + 1500 =
                    // 62135683201500.
                    const QDateTime dt = QDateTime::fromString(in.toString(), Qt::ISODateWithMs);
                    v->value.dval =
                        double(paradoxDay(dt.date())) * 86400000.0 + dt.time().msecsSinceStartOfDay();
                    break;
                }
                case pxfLogical:
                    v->value.lval = in.toBool() ? 1 : 0;
                    break;
                case pxfCurrency:
                case pxfNumber:
                    v->value.dval = in.toDouble();
                    break;
                default:
                    // Short, long, time and auto-increment values come here; a fraction is cut
                    // off, so 2.9 becomes 2.
                    v->value.lval = long(in.toDouble());
                    break;
                }
                // A non-empty keep does not mean that this field added to it: an earlier text
                // field of the row may have. The type test keeps those bytes out of number, date
                // and BCD fields.
                if (keep.size() && (types[i]->type == pxfAlpha || types[i]->type == pxfMemoBLOb ||
                                    types[i]->type == pxfFmtMemoBLOb || types[i]->type == pxfBLOb ||
                                    types[i]->type == pxfBytes || types[i]->type == pxfGraphic ||
                                    types[i]->type == pxfOLE)) {
                    v->value.str.val = keep.back().data();
                    v->value.str.len = int(keep.back().size());
                }
            }
            vals[i] = v;
        }
        if (PX_insert_record(doc, vals.data()) < 0)
            fail("cannot insert a row into " + file.toStdString());
        // Frees the value structures only; the texts belong to keep.
        for (pxval_t* v : vals)
            FREE_PXVAL(doc, v);
        ++rowCount;
    }
    // The file must be closed before patchBcd opens it again by its path.
    PX_close(doc);
    PX_delete(doc);
    if (!bcd.empty())
        patchBcd(path, pxf, bcd);
}

QString hex(const char* data, int len) {
    return QString::fromLatin1(QByteArray(data, len).toHex());
}

// Prints a table as one JSON object. The form differs from the description that wrote it: field
// types are pxlib's numbers rather than letters, numeric values are texts, and dates and
// timestamps stay raw day and millisecond counts.
int readTable(const char* path) {
    // Set before the file is opened, so that a message about a BLOB file does not end the program.
    g_reading = true;
    pxdoc_t* doc = PX_new2(onError, nullptr, nullptr, nullptr);
    if (PX_open_file(doc, path) < 0)
        fail(std::string("cannot open ") + path);
    // Reports 1251 for every code page other than 866, the same choice that charset() makes for
    // decoding.
    int codepage = doc->px_head->px_doscodepage == 866 ? 866 : 1251;
    QJsonObject out;
    out["codepage"] = codepage;
    QJsonArray fields;
    const int n = PX_get_num_fields(doc);
    pxfield_t* f = PX_get_fields(doc);
    for (int i = 0; i < n; ++i) {
        QJsonObject o;
        o["name"] = QString::fromUtf8(convert(QByteArray(f[i].px_fname), charset(codepage), "UTF-8"));
        o["type"] = int(f[i].px_ftype);
        o["len"] = f[i].px_flen;
        fields.append(o);
    }
    out["fields"] = fields;
    QJsonArray rows;
    const int count = PX_get_num_records(doc);
    // One buffer serves all records; each read overwrites it, so values are turned into JSON
    // before the next read.
    QByteArray record(PX_get_recordsize(doc), '\0');
    for (int r = 0; r < count; ++r) {
        if (!PX_get_record(doc, r, record.data()))
            fail("cannot read a record");
        QJsonArray row;
        int offset = 0;
        for (int i = 0; i < n; ++i) {
            char* data = record.data() + offset;
            const int len = f[i].px_flen;
            // Moved on before the Null test, whose continue would otherwise leave the next field
            // at the wrong place.
            offset += len;
            QJsonValue value;
            // A value of zero bytes is Null (pxlib reads some types as numbers).
            if (QByteArray(data, len).count('\0') == len && f[i].px_ftype != pxfAlpha) {
                row.append(value);
                continue;
            }
            switch (f[i].px_ftype) {
            case pxfAlpha: {
                char* text = nullptr;
                // A result of zero or less leaves value as JSON null, here and in the cases below.
                // The text was allocated by pxlib and goes back through the document's own free
                // function.
                if (PX_get_data_alpha(doc, data, len, &text) > 0 && text) {
                    value = QString::fromUtf8(convert(QByteArray(text), charset(codepage), "UTF-8"));
                    doc->free(doc, text);
                }
                break;
            }
            case pxfBytes: {
                char* bytes = nullptr;
                if (PX_get_data_bytes(doc, data, len, &bytes) > 0 && bytes) {
                    // Uses the full field length, since bytes may contain zeros and have no
                    // terminator.
                    value = hex(bytes, len);
                    doc->free(doc, bytes);
                }
                break;
            }
            case pxfBCD: {
                char* text = nullptr;
                if (PX_get_data_bcd(doc, reinterpret_cast<unsigned char*>(data), f[i].px_fdc, &text) > 0 &&
                    text) {
                    value = QString::fromLatin1(text);
                    doc->free(doc, text);
                }
                break;
            }
            case pxfCurrency:
            case pxfNumber:
            case pxfTimestamp: {
                // 17 significant digits let a double be read back exactly; 0.1 appears as
                // "0.10000000000000001".
                double d = 0;
                if (PX_get_data_double(doc, data, len, &d) > 0)
                    value = QString::number(d, 'g', 17);
                break;
            }
            case pxfLogical: {
                char c = 0;
                if (PX_get_data_byte(doc, data, len, &c) > 0)
                    value = c != 0;
                break;
            }
            case pxfShort: {
                short s = 0;
                if (PX_get_data_short(doc, data, len, &s) > 0)
                    value = QString::number(s);
                break;
            }
            case pxfDate:
            case pxfLong:
            case pxfTime:
            case pxfAutoInc: {
                // Dates are given as the stored day number: 1970-01-01 reads as "719163", the
                // value paradoxDay computes.
                long l = 0;
                if (PX_get_data_long(doc, data, len, &l) > 0)
                    value = QString::number(l);
                break;
            }
            default:
                // Memo and binary fields that are not Null show this fixed text, since their
                // contents are not read.
                value = QStringLiteral("<blob>");
                break;
            }
            row.append(value);
        }
        rows.append(row);
    }
    out["rows"] = rows;
    QTextStream(stdout) << QJsonDocument(out).toJson(QJsonDocument::Compact);
    PX_close(doc);
    PX_delete(doc);
    return 0;
}

// Every value of every record decoded, nothing written: pxlib's reading time.
void scanTable(const char* path) {
    QElapsedTimer timer;
    // Started before the open and read after the close, so both count towards the printed time.
    timer.start();
    pxdoc_t* doc = PX_new2(onError, nullptr, nullptr, nullptr);
    if (PX_open_file(doc, path) < 0)
        fail(std::string("cannot open ") + path);
    const int n = PX_get_num_fields(doc);
    pxfield_t* f = PX_get_fields(doc);
    QByteArray record(PX_get_recordsize(doc), '\0');
    const int count = PX_get_num_records(doc);
    // Sums text lengths and numbers cut to integers, so the same table gives the same sum on each
    // run and a change in decoding can show up.
    long long checksum = 0;
    for (int r = 0; r < count; ++r) {
        if (!PX_get_record(doc, r, record.data()))
            fail("cannot read a record");
        int offset = 0;
        for (int i = 0; i < n; ++i) {
            char* data = record.data() + offset;
            offset += f[i].px_flen;
            switch (f[i].px_ftype) {
            case pxfAlpha: {
                char* text = nullptr;
                if (PX_get_data_alpha(doc, data, f[i].px_flen, &text) > 0 && text) {
                    checksum += qsizetype(std::strlen(text));
                    doc->free(doc, text);
                }
                break;
            }
            case pxfNumber:
            case pxfCurrency: {
                double d = 0;
                if (PX_get_data_double(doc, data, f[i].px_flen, &d) > 0)
                    checksum += (long long)d;
                break;
            }
            default: {
                long l = 0;
                if (PX_get_data_long(doc, data, f[i].px_flen, &l) > 0)
                    checksum += l;
                break;
            }
            }
        }
    }
    PX_close(doc);
    PX_delete(doc);
    // Prints three numbers: records, milliseconds and the checksum.
    std::printf("%d %lld %lld\n", count, (long long)timer.elapsed(), checksum);
}

} // namespace

// Chooses the mode from the first argument; the second is the folder or the table. PX_boot comes
// before any other pxlib call and PX_shutdown after the last one, except that fail() leaves
// without it.
int main(int argc, char** argv) {
    if (argc < 3)
        fail("usage: vlm_pxfixture write <folder> | read <table>");
    PX_boot();
    const std::string mode = argv[1];
    if (mode == "write") {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            fail("cannot read the description");
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &error);
        // A parse error gives a null document; the parser's own text is passed on.
        if (doc.isNull())
            fail("description: " + error.errorString().toStdString());
        QDir().mkpath(QString::fromLocal8Bit(argv[2]));
        // Tables are written in the order given, so when one fails those before it are already
        // complete. A description without "tables" writes nothing and still ends with 0.
        for (const QJsonValue& t : doc.object()["tables"].toArray())
            writeTable(QString::fromLocal8Bit(argv[2]), t.toObject());
    } else if (mode == "read") {
        readTable(argv[2]);
    } else if (mode == "scan") {
        scanTable(argv[2]);
    } else {
        fail("unknown mode " + mode);
    }
    PX_shutdown();
    return 0;
}

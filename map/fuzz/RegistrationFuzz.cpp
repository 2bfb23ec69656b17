// Feeds arbitrary bytes to the picture registration parsers, of picture
// layers and of picture annotations, as a world, ".TAB" and ".RTR" file:
// every parse must end in a result or the reader's error, never a crash,
// and the box of what it gives must be computed without fault.
#include "map/document/PictureRegistration.h"
#include "map/objects/NoteRegistration.h"
#include "platform/VlmError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace PictureRegistration;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::pair<Kind, const char*> kinds[] = {
        {Kind::World, "/maps/plan.jpgw"}, {Kind::Tab, "/maps/plan.TAB"}, {Kind::Rtr, "/other/plan.rtr"}};
    for (const auto& [kind, file] : kinds) {
        const Parsed p = Parse(kind, QString::fromLatin1(file), bytes, QStringLiteral("/maps"));
        TPictureRecord rec;
        rec.FileName = p.PictureName;
        rec.Width = p.Width ? p.Width : 200;
        rec.Height = p.Height ? p.Height : 100;
        rec.Refs = p.World ? WorldRefs(*p.World, rec.Width, rec.Height) : p.Refs;
        CalcPictureBox(rec);
        if (rec.Bytes().size() != TPictureRecord::HeadSize + TPictureRecord::RefSize * rec.Refs.size())
            __builtin_trap();
    }
    // An annotation's picture of 200 x 100 pixels, or none readable.
    const bool readable = size % 2 == 0;
    for (const char* file : {"/maps/plan.jpgw", "/maps/plan.TAB", "/other/plan.rtr", "/maps/plan.jpg"}) {
        try {
            const NoteRegistration::Result r = NoteRegistration::Parse(
                QString::fromLatin1(file), true, bytes, [readable](const QString&) -> std::optional<QSize> {
                    if (!readable)
                        return std::nullopt;
                    return QSize(200, 100);
                });
            for (const NoteRegistration::Point& p : r.Points)
                if (p.Name.isNull())
                    __builtin_trap();
        } catch (const VlmError&) {
        }
    }
    const int w = size > 0 ? data[0] : 0, h = size > 1 ? data[1] : 0;
    FitRect(800, 600, w, h);
    return 0;
}

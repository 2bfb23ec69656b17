#pragma once
// The files the pressing walks answer the program's file dialogs with: the
// readers' own sample files by suffix, copied into a folder of the test's
// own (a reader may write beside its file), and the folder save dialogs are
// answered in.
#define VLM5_FOLDER_SCRIPT VLM_TEST_DATA "/../../../exchange/prevversion/tests/data/vlm5/folder.py"
#include "exchange/prevversion/tests/Vlm5Folder.h"
#include "testsupport/CommandWalk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

struct WalkFiles {
    QTemporaryDir Dir;
    QHash<QString, QString> Files; // suffix -> sample file
    QString SaveDir;

    WalkFiles() {
        const QDir root(QDir::cleanPath(QStringLiteral(VLM_TEST_DATA "/../../..")));
        const QDir in(Dir.filePath(QStringLiteral("in")));
        in.mkpath(QStringLiteral("."));
        QDir(Dir.path()).mkpath(QStringLiteral("out"));
        SaveDir = Dir.filePath(QStringLiteral("out"));
        const struct {
            const char* Suffix;
            const char* Path;
        } samples[] = {
            {"in4", "exchange/in4/fuzz/seeds/base.in4"},
            {"dxf", "exchange/fuzz/seeds/dxf/export.dxf"},
            {"mif", "exchange/fuzz/seeds/mif/export.mif"},
            {"shp", "exchange/gis/tests/data/import/polygons.shp"},
            {"dmf", "exchange/gis/tests/data/dmf/packed.dmf"},
            {"xls", "exchange/points/tests/data/excel/vertices.xls"},
            {"xlsx", "exchange/points/tests/data/excel/vertices.xlsx"},
            {"pts", "exchange/points/tests/data/points/header.pts"},
            {"ics", "exchange/points/tests/data/points/powerset.ics"},
            {"txt", "exchange/points/tests/data/points/panorama.txt"},
            {"art", "exchange/points/tests/data/points/plain.art"},
            {"frf", "resources/Reports/Ведомость координат объектов.frf"},
            {"bmp", "common/fuzz/seeds/bmp/rgb24.bmp"},
        };
        for (const auto& s : samples) {
            const QFileInfo sample(root.filePath(QString::fromLatin1(s.Path)));
            // The shape's index, table and code page come along.
            const QStringList beside =
                sample.suffix() == QLatin1String("shp")
                    ? QStringList{QStringLiteral("shx"), QStringLiteral("dbf"), QStringLiteral("cpg")}
                    : QStringList{};
            for (const QString& other : beside)
                QFile::copy(sample.absolutePath() + QLatin1Char('/') + sample.completeBaseName() +
                                QLatin1Char('.') + other,
                            in.filePath(sample.completeBaseName() + QLatin1Char('.') + other));
            QFile::copy(sample.absoluteFilePath(), in.filePath(sample.fileName()));
            Files.insert(QString::fromLatin1(s.Suffix), in.filePath(sample.fileName()));
        }
        // The Місто program's folder, found by its go.bat.
        const QString misto = root.filePath(QStringLiteral("exchange/surveys/tests/data/misto/MISTO"));
        const QDir mistoCopy(in.filePath(QStringLiteral("MISTO")));
        for (QDirIterator it(misto, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            it.next();
            const QString to = mistoCopy.filePath(QDir(misto).relativeFilePath(it.filePath()));
            QDir().mkpath(QFileInfo(to).absolutePath());
            QFile::copy(it.filePath(), to);
        }
        Files.insert(QStringLiteral("go.bat"), mistoCopy.filePath(QStringLiteral("go.bat")));
        // The previous version's database folder: one marked parcel and its
        // holder.
        const QDir vlm5(in.filePath(QStringLiteral("VLM5")));
        vlm5.mkpath(QStringLiteral("."));
        if (Vlm5Folder::Write(vlm5.path(), R"({"SubVlm.DB": [{"Code": 1, "OK": "ю", "IdentificationCode": "7",
                                                            "House": "Тиха, 7"}],
                                             "Vlm.DB": [{"Code": 1, "Poligon": 1, "Family": "Гнатюк"}]})"))
            Files.insert(QStringLiteral("vlm.db"), vlm5.filePath(QStringLiteral("Vlm.DB")));
    }

    // The files save dialogs were answered with that their items left
    // unwritten or empty.
    static QStringList Unwritten(const CommandWalk::PressResult& r) {
        QStringList out;
        for (const QString& path : r.Saved)
            if (!r.Written.contains(path))
                out << QFileInfo(path).fileName();
        return out;
    }
};

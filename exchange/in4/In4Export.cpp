/*
 * Turns parcels into In4 files: the settings become writer options, a reader loads a parcel by its
 * key, and the composed lines go to one file. ExportParcels drives this. It either writes the
 * current parcel under the typed name, or reads the keys of the listed rows and writes a file for
 * each, counting on the gauges. A guard object puts the parcel list back when that run ends,
 * however it ends.
 */
#include "exchange/in4/In4Export.h"

#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "exchange/in4/In4Source.h"
#include "geometry/GeometryDb.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "shell/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace In4 {

WriterOptions OptionsFromSettings() {
    WriterOptions o;
    o.AutoLandUse = Settings::Flag(Setting::CheckBox2);
    o.LandKindCode = Settings::Text(Setting::Edit85);
    o.Arrows = Settings::Flag(Setting::CheckBox7);
    o.Boundaries = Settings::Choice(Setting::RadioGroup24);
    o.ArbitraryNeighbour = Settings::Text(Setting::Edit103);
    o.Dos = Settings::Flag(Setting::CBIn4ToDos);
    o.Precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
    o.AreaDecimals = o.Precision.Decimals[Geometry::ParcelArea];
    return o;
}

void WriteIn4File(ParcelReader& reader, const QString& path, int idObject, int startUser,
                  const WriterOptions& options) {
    // Made anew for each file, so nothing registered for one parcel reaches the next one's file.
    In4PointRegister points;
    WriteIn4Lines(path, ComposeIn4(reader.Read(idObject, startUser), options, points), options.Dos);
}

namespace {
// Zero stands for "no current row": the dataset is null, closed or empty. Callers then write
// nothing, restore nothing, or start with the parcel's first holder.
int currentKey(Dataset* ds, const char* field) {
    if (!ds || !ds->isActive() || ds->isEmpty())
        return 0;
    return ds->fieldByName(QString::fromLatin1(field)).AsInteger();
}

// Puts the parcel list's filter, current parcel and current holder back and
// closes the gauges, also when the run fails.
class Restore {
public:
    // Records the state in its initialisers, so it must be created before the run touches the
    // filter.
    Restore(TDM1& dm1, GreedGauges& gauges)
        : m_dm1(dm1), m_gauges(gauges), m_filter(dm1.QbObject->filter()),
          m_filtered(dm1.QbObject->filtered()), m_parcel(currentKey(dm1.QbObject, "ID_Object")),
          m_holder(currentKey(dm1.TbUser, "ID_User")) {}
    // The filter goes back before the rows are located, since the run's filter may hide the parcel
    // that was current. Nothing may escape from here: an exception thrown while another one
    // unwinds the stack would end the program.
    ~Restore() {
        try {
            Dataset* q = m_dm1.QbObject;
            if (q->filter() != m_filter)
                q->setFilter(m_filter);
            if (q->filtered() != m_filtered)
                q->setFiltered(m_filtered);
            if (m_parcel != 0)
                q->locate(QStringLiteral("ID_Object"), m_parcel);
            Dataset* users = m_dm1.TbUser;
            if (m_holder != 0 && users->isActive())
                users->locate(QStringLiteral("ID_User"), m_holder);
        } catch (...) {
            // The run's own error, if any, is the one to report.
        }
        m_gauges.Close();
    }
    bool filtered() const { return m_filtered; }

private:
    TDM1& m_dm1;
    GreedGauges& m_gauges;
    QString m_filter;
    bool m_filtered;
    int m_parcel, m_holder;
};
} // namespace

QString SaveDialogNote(int mode, const QString& typed, bool separator) {
    if (mode != 1)
        return QString::fromUtf8("Файлы будут названы по кадастровым номерам:");
    return QString::fromUtf8("Будет записан файл %1:")
        .arg(TypedBaseName(QFileInfo(typed).fileName(), separator) + QStringLiteral(".In4"));
}

QString WrittenSummary(const QStringList& written, const QString& folder) {
    return QString::fromUtf8("Записано файлов: %1 в %2")
        .arg(written.size())
        .arg(QDir::toNativeSeparators(folder));
}

QStringList ExportParcels(TDM1& dm1, DbConnection& connection, const ExportRun& run, GreedGauges& gauges) {
    Dataset* q = dm1.QbObject;
    QStringList written;
    if (!q->isActive())
        return written;
    ParcelReader reader(connection);
    // This branch returns before the guard is made, because it neither changes the filter nor
    // shows the gauges.
    if (run.Mode == 1) {
        const int parcel = currentKey(q, "ID_Object");
        if (parcel == 0)
            return written;
        const QString path = FilePath(run.Folder, TypedBaseName(run.TypedName, run.Separator));
        WriteIn4File(reader, path, parcel, currentKey(dm1.TbUser, "ID_User"), run.Options);
        written.append(path);
        return written;
    }

    Restore restore(dm1, gauges);
    // A list the user has already filtered is exported as it stands. Otherwise the marked parcels
    // are picked by the same value of Ok that the import's AutoMark option writes.
    if (!restore.filtered()) {
        q->setFilter(QStringLiteral("Ok = 'ю'"));
        q->setFiltered(true);
    }
    // The rows the list shows are read first, by one statement, and written
    // by key: the list and its detail tables stay where they are, and a row
    // another workstation moves meanwhile is written once.
    const std::vector<QVariantList> rows =
        q->rowsInOrder({QStringLiteral("ID_Object"), QStringLiteral("IKN")});
    gauges.Show();
    gauges.SetMax(int(rows.size()));
    gauges.SetProgress(0);
    QSet<QString> taken; // names written in this run: two parcels never share a file
    for (const QVariantList& row : rows) {
        const QString ikn = row.at(1).toString().trimmed();
        // The ordinal counts from 1: progress is 0 at the first row, and the step comes only after
        // the file is written.
        const int ordinal = gauges.state().PBar.Progress + 1;
        const QString path =
            FilePath(run.Folder, UniqueBaseName(FileBaseName(ikn, ordinal, run.Separator), ordinal, taken));
        WriteIn4File(reader, path, row.at(0).toInt(), 0, run.Options);
        written.append(path);
        gauges.Step();
    }
    return written;
}

} // namespace In4

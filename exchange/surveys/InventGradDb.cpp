// The In4 text of the Invent-Grad program written from the register and
// stored into it.
#include "common/GreedGauges.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "exchange/OutputSet.h"
#include "exchange/StoreSupport.h"
#include "exchange/surveys/InventGrad.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"
#include "platform/system/IniFile.h"
#include "shell/Settings.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace InventGrad {
namespace {
// A null column gives an invalid QDate instead of going through the dialect's conversion, so
// callers can test isValid() for a missing date.
QDate dateOf(const QVariant& v) {
    return v.isNull() ? QDate() : SqlDialect::dateFromDb(v).date();
}

// The parcel's record for the text, read by bound statements.
class Source {
public:
    // The statements are prepared once here and only rebound for each parcel. Read starts a new
    // contour or piece when the key changes between neighbouring rows, so each Order By must keep
    // the rows of one polygon, ground or land together and its points in SortNumber order. The
    // points query uses an inner join, so a polygon without points gives no contour; the left
    // joins of soils and lands keep pieces that have none.
    explicit Source(DbConnection& c)
        : m_db(c.database()), m_dialect(c.dialect()),
          m_object(prepare("Select {Address}, {Area}, {Area_Type}, {Perimetr} From {Object} "
                           "Where {ID_Object} = ?")),
          m_holders(prepare("Select {ID_User}, {NameUser}, {ID_TypeOwner}, {ID_People}, {ID_Firm}, "
                            "{ID_Type}, {DateLast}, {DateFirst} From {UserRec} Where {ID_Object} = ? "
                            "Order By {DateFirst}, {ID_User}")),
          m_person(prepare("Select {Address} From {People} Where {ID_People} = ?")),
          m_firm(prepare("Select {Address} From {Firm} Where {ID_Firm} = ?")),
          m_techDoc(prepare("Select T.{Doc_Date} From {TechDoc} T Join {TechDocLnk} L "
                            "On T.{ID_TechDoc} = L.{ID_TechDoc} Where L.{ID_Object} = ? And L.{ID_User} = ? "
                            "Order By T.{ID_TechDoc} Desc")),
          m_points(
              prepare("Select G.{ID_Polygon}, P.{X}, P.{Y}, P.{Number}, P.{Name} From {Polygon} G "
                      "Join {Point} P On P.{ID_Polygon} = G.{ID_Polygon} Where G.{ID_Object} = ? "
                      "Order By G.{ID_Layer}, G.{Number}, G.{ID_Polygon}, P.{SortNumber}, P.{ID_Point}")),
          m_soils(prepare("Select G.{ID_Ground}, G.{Name}, G.{Area}, G.{Agro}, G.{MoneyOneGrain}, "
                          "G.{ID_TypeLand}, P.{X}, P.{Y}, P.{Number} From {Ground} G "
                          "Left Join {GroundPoint} P On P.{ID_Ground} = G.{ID_Ground} "
                          "Where G.{ID_Object} = ? Order By G.{Name}, G.{ID_Ground}, P.{SortNumber}, "
                          "P.{ID_Point}")),
          m_lands(prepare("Select L.{ID_Land}, L.{Name}, L.{Area}, P.{X}, P.{Y}, P.{Number} From {Land} L "
                          "Left Join {LandPoint} P On P.{ID_Land} = L.{ID_Land} Where L.{ID_Object} = ? "
                          "Order By L.{Name}, L.{ID_Land}, P.{SortNumber}, P.{ID_Point}")) {
        // Loaded once for the whole export; holder() uses the flag to choose between the firm's
        // address (true) and the person's (false).
        SqlStatement kinds(m_db, m_dialect,
                           QStringLiteral("Select {ID_TypeOwner}, {ID_TypeUser} From {TypeOwner}"));
        kinds.exec();
        while (kinds.next())
            if (!kinds.value(0).isNull())
                m_firmKinds.insert(kinds.value(0).toInt(), kinds.value(1).toBool());
    }

    // False when the parcel is no longer in the register.
    bool Read(int id, bool pieces, Parcel& p) {
        // Export passes the same Parcel for every key, so it is reset first; otherwise the
        // contours and pieces of the previous parcel would stay in the lists appended to below.
        p = Parcel();
        p.ID_Object = id;
        m_object->bind(0, id).exec();
        if (!m_object->next())
            return false;
        p.Address = m_object->value(0).toString();
        p.Area = m_object->number(1);
        p.Area_Type = m_object->value(2).toInt();
        p.Perimetr = m_object->optionalNumber(3);
        holder(p);
        m_points->bind(0, id).exec();
        int polygon = 0;
        while (m_points->next()) {
            // The isEmpty() test opens the first contour whatever its key, even one equal to the
            // starting 0. Rows with keys 5, 5, 7 give two contours, of two vertices and of one.
            if (p.Contours.isEmpty() || m_points->value(0).toInt() != polygon)
                p.Contours.append(QVector<Vertex>());
            polygon = m_points->value(0).toInt();
            p.Contours.last().append({m_points->number(1), m_points->number(2), m_points->number(3),
                                      m_points->value(4).toString()});
        }
        // Without pieces, Soils and Lands stay empty and their two queries are not run; the
        // contours above are read either way.
        if (!pieces)
            return true;
        m_soils->bind(0, id).exec();
        int ground = 0;
        while (m_soils->next()) {
            // Same grouping as for polygons: the group's columns repeat on each joined row and are
            // taken from its first one only.
            if (p.Soils.isEmpty() || m_soils->value(0).toInt() != ground) {
                Piece g;
                g.Name = m_soils->value(1).toString();
                g.Area = m_soils->optionalNumber(2);
                g.Agro = m_soils->optionalNumber(3);
                g.MoneyOneGrain = m_soils->optionalNumber(4);
                g.TypeLand = TypeLandWord(m_soils->value(5).toInt());
                p.Soils.append(g);
            }
            ground = m_soils->value(0).toInt();
            // Column 8 is the point's Number. A soil group without points still comes as one row,
            // with the point columns null, and this test keeps it from gaining a vertex at 0, 0.
            if (!m_soils->value(8).isNull())
                p.Soils.last().Points.append(
                    {m_soils->number(6), m_soils->number(7), m_soils->number(8), {}});
        }
        m_lands->bind(0, id).exec();
        int land = 0;
        while (m_lands->next()) {
            if (p.Lands.isEmpty() || m_lands->value(0).toInt() != land) {
                Piece g;
                g.Name = m_lands->value(1).toString();
                g.Area = m_lands->optionalNumber(2);
                p.Lands.append(g);
            }
            land = m_lands->value(0).toInt();
            // In this query the point's Number is column 5, as land uses have no Agro,
            // MoneyOneGrain or ID_TypeLand columns; a null again means the land use has no point
            // on this row.
            if (!m_lands->value(5).isNull())
                p.Lands.last().Points.append(
                    {m_lands->number(3), m_lands->number(4), m_lands->number(5), {}});
        }
        return true;
    }

private:
    std::unique_ptr<SqlStatement> prepare(const char* sql) {
        return std::make_unique<SqlStatement>(m_db, m_dialect, QString::fromLatin1(sql));
    }

    // The holder whose right is in force today (the first such), else the
    // last one.
    void holder(Parcel& p) {
        // Set before the query, so the parcel's own address stands on each path below that finds
        // no other: no holders, an unknown kind of owner, a null key or no matching row.
        p.HolderAddress = p.Address;
        m_holders->bind(0, p.ID_Object).exec();
        struct Row {
            int user = 0;
            QString name;
            QVariant owner, person, firm;
            QDate first;
        };
        QVector<Row> rows;
        qsizetype pick = -1;
        const QDate today = QDate::currentDate();
        while (m_holders->next()) {
            rows.append({m_holders->value(0).toInt(), m_holders->value(1).toString(), m_holders->value(2),
                         m_holders->value(3), m_holders->value(4), dateOf(m_holders->value(7))});
            const QDate last = dateOf(m_holders->value(6));
            // The first row wins, in order of DateFirst and then ID_User. It needs an ID_Type
            // other than 1 and a DateLast of today or later; a row with no DateLast does not
            // qualify and can be taken only as the last row. If the second and third of three rows
            // qualify, pick is 1.
            if (pick < 0 && m_holders->value(5).toInt() != 1 && last.isValid() && last >= today)
                pick = rows.size() - 1;
        }
        if (rows.isEmpty())
            return;
        // With no row picked this takes the last one read, by the query's order. The list is not
        // changed after this, so the reference stays valid.
        const Row& r = rows[pick < 0 ? rows.size() - 1 : pick];
        p.NameUser = r.name;
        p.Private = r.owner.toInt() > 6;
        // A null owner type is sent to the end explicitly, as toInt() would turn it into 0 and
        // look that key up.
        const auto kind = r.owner.isNull() ? m_firmKinds.constEnd() : m_firmKinds.constFind(r.owner.toInt());
        if (kind != m_firmKinds.constEnd()) {
            SqlStatement& s = *kind ? *m_firm : *m_person;
            const QVariant key = *kind ? r.firm : r.person;
            if (!key.isNull()) {
                s.bind(0, key).exec();
                if (s.next())
                    p.HolderAddress = s.value(0).toString();
            }
        }
        // The document with the highest ID_TechDoc for this parcel and holder gives the date. The
        // start of the holder's right is used only when there is no such document; a document with
        // a null date leaves the date invalid.
        m_techDoc->bind(0, p.ID_Object).bind(1, r.user).exec();
        p.Date = m_techDoc->next() ? dateOf(m_techDoc->value(0)) : r.first;
    }

    // Members are initialised in the order they are declared, and prepare() reads m_db and
    // m_dialect, so both must stay above the statements.
    QSqlDatabase m_db;
    const SqlDialect& m_dialect;
    std::unique_ptr<SqlStatement> m_object, m_holders, m_person, m_firm, m_techDoc, m_points, m_soils,
        m_lands;
    QHash<int, bool> m_firmKinds; // ID_TypeOwner -> ID_TypeUser
};

using StoreSupport::Reread;
} // namespace

// For example, "12:34:567890:1" gives "12:34:5678"; a number shorter than ten characters is
// returned whole.
QString TerritorialPrefix(const QString& currentIkn, const QString& configuredCode) {
    return currentIkn.isEmpty() ? configuredCode : currentIkn.left(10);
}

QString ConfiguredOblastCode() {
    return Settings::File()
        .ReadString(u"Импорт из Инвент-Град"_s, u"Код области по умолчанию"_s, QStringLiteral("00"))
        .trimmed();
}

ExportResult Export(DbConnection& connection, const QList<int>& keys, const QString& path, bool dos,
                    bool pieces, GreedGauges& gauges) {
    // The whole text is collected in the writer's memory, and the output is written and committed
    // only after the last parcel. Both early returns therefore leave before Write and Commit.
    ExportResult result;
    Source source(connection);
    Writer writer(dos, pieces);
    OutputSet out;
    QFile& file = out.Add(path);
    gauges.Show();
    gauges.SetMax(int(keys.size()));
    StoreSupport::GaugesCloser closer{gauges};
    Parcel p;
    for (int id : keys) {
        if (gauges.Stopped()) {
            result.Stopped = true;
            return result;
        }
        // A key whose parcel is no longer in the register is skipped and not counted, but the
        // gauge still steps, so it reaches its maximum.
        if (source.Read(id, pieces, p)) {
            writer.Append(p);
            ++result.Parcels;
        }
        gauges.Step();
    }
    // The loop looks for a stop only before reading a parcel; this catches one made during the
    // last parcel, or with no keys at all.
    if (gauges.Stopped()) {
        result.Stopped = true;
        return result;
    }
    OutputSet::Write(file, writer.Bytes(), path);
    out.Commit();
    result.Unreadable = writer.Unreadable();
    return result;
}

ImportResult Store(TDM1& dm1, DbConnection& connection, const Contents& contents, GreedGauges& gauges) {
    if (!dm1.HasRight(AccessRights::EditGeometry))
        throw VlmError(u"Нет прав на изменение координат и контуров"_s);
    ImportResult result;
    result.LeftOut = contents.LeftOut;
    Dataset* q = dm1.QbObject;
    // Testing the first item is enough: a later piece follows either a parcel appended by this
    // import or a first piece that has passed this test. With an empty register, Parcel, Agro is
    // accepted and Agro, Parcel is refused.
    if (!contents.Items.isEmpty() && contents.Items.first().what != Stored::What::Parcel &&
        (q->isEmpty() || q->fieldByName(QStringLiteral("ID_Object")).IsNull()))
        throw VlmError(u"Нет текущего участка для угодий"_s);
    gauges.Show();
    gauges.SetMax(int(contents.Items.size()));
    StoreSupport::GaugesCloser closer{gauges};
    auto vertexRows = [](const QVector<NewVertex>& points) {
        QList<QVariantHash> rows;
        for (const NewVertex& v : points) {
            QVariantHash row{
                {QStringLiteral("X"), v.X}, {QStringLiteral("Y"), v.Y}, {QStringLiteral("Number"), v.Number}};
            // Z and Name enter the row only when present, so an absent height is not passed on as
            // 0. Names are cut to 20 characters.
            if (v.Z)
                row.insert(QStringLiteral("Z"), *v.Z);
            if (!v.Name.isEmpty())
                row.insert(QStringLiteral("Name"), v.Name.left(20));
            rows.append(row);
        }
        return rows;
    };
    // Declared outside the try so that the handler can name the item that failed; it is still 0 if
    // the transaction itself cannot be started.
    int at = 0; // the item being stored, from 1
    StoreSupport::Waiting waiting(gauges);
    try {
        // Being local to the try block, tx is destroyed before a handler's body runs, so the
        // rereads after a failure come after its end.
        Transaction tx(connection);
        for (const Stored& s : contents.Items) {
            ++at;
            if (gauges.Stopped()) {
                result.Stopped = true;
                break;
            }
            if (s.what == Stored::What::Parcel) {
                // The appended row becomes the current parcel, and the pieces that follow belong
                // to it. It is posted before its vertices are appended, so they have a stored row
                // to refer to.
                q->append();
                q->fieldByName(QStringLiteral("IKN")).setAsString(s.IKN);
                q->fieldByName(QStringLiteral("Area_Type")).setValue(s.Area_Type);
                q->fieldByName(QStringLiteral("Address")).setAsString(s.Address);
                q->fieldByName(QStringLiteral("Area")).setValue(s.Area);
                q->post();
                if (!s.Points.isEmpty())
                    dm1.AppendVertices(dm1.TbPoint, vertexRows(s.Points));
                ++result.Parcels;
            } else {
                const bool plan = s.what == Stored::What::Plan;
                Dataset* rows = plan ? dm1.TbPlan : dm1.TbAgro;
                rows->append();
                rows->fieldByName(QStringLiteral("Name")).setAsString(s.Name);
                rows->fieldByName(QStringLiteral("Area")).setValue(s.Area);
                // Plan contours have only Name and Area here. For soil groups, a value missing
                // from the text leaves its field unset instead of storing 0.
                if (!plan) {
                    if (s.Agro)
                        rows->fieldByName(QStringLiteral("Agro")).setValue(*s.Agro);
                    if (s.MoneyOneGrain)
                        rows->fieldByName(QStringLiteral("MoneyOneGrain")).setValue(*s.MoneyOneGrain);
                    if (s.ID_TypeLand)
                        rows->fieldByName(QStringLiteral("ID_TypeLand")).setValue(*s.ID_TypeLand);
                }
                rows->post();
                if (!s.Points.isEmpty())
                    dm1.AppendVertices(plan ? dm1.TbPlanPoint : dm1.TbAgroPoint, vertexRows(s.Points));
                ++result.Pieces;
            }
            gauges.Step();
        }
        if (result.Stopped) {
            // The break above leaves the transaction open with the earlier items in it. They are
            // undone here, and the counts return to zero to match.
            tx.rollback();
            result.Parcels = result.Pieces = 0;
        } else {
            tx.commit();
        }
    } catch (const LockWaitStopped&) {
        // A stop made while waiting for a lock arrives as an exception, but counts as an ordinary
        // stop: control goes on to the rereads below and the caller gets a result, not an error.
        result.Stopped = true;
        result.Parcels = result.Pieces = 0;
    } catch (...) {
        for (Dataset* ds : {dm1.TbPlan, dm1.TbAgro, q})
            StoreSupport::RereadAfterFailure([ds] { Reread(ds); });
        // Called inside the handler, while the current exception is still at hand. The text places
        // the failure, such as item 3 of 10.
        StoreSupport::RethrowFailure(
            connection, QStringLiteral("Импорт Инвент-Град"),
            QStringLiteral("запись объекта %1 из %2").arg(at).arg(contents.Items.size()));
    }
    for (Dataset* ds : {dm1.TbPlan, dm1.TbAgro})
        Reread(ds);
    // After a stop the parcel dataset still holds rows that were rolled back, so it is read again;
    // after a commit its rows match the database and it is left as it is.
    if (result.Stopped)
        Reread(q);
    return result;
}

QString Summary(const ImportResult& result) {
    // The counts are shown only together with left-out points; an import that stored every point
    // gives an empty string, and the callers then show no message.
    if (result.LeftOut == 0)
        return QString();
    return u"Создано участков: %1, угодий: %2. Не сохранено точек после строки, которая не является "
           u"точкой: %3"_s.arg(result.Parcels)
               .arg(result.Pieces)
               .arg(result.LeftOut);
}

} // namespace InventGrad

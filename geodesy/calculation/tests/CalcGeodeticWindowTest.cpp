// The calculation window on the user's main road: opened on a project of
// right angles with four decimals and decimal degrees, it shows the tabs,
// the formats and the columns of the project, computes, turns the angles,
// binds the navigator page by page, chooses a project and keeps the parcel
// layer to the right to edit points.
#include "forms/CardKitUi.h"
#include "geodesy/LstProject.h"
#include "geodesy/calculation/FCalcGeodetic.h"
#include "geodesy/scheme/TraverseSchemeData.h"
#include "geodesy/tests/GeodeticFixture.h"
#include "platform/dataset/DatasetCardGridUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "register/main/GridMarksUi.h"
#include "register/records/RegisterWindowsUi.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
bool hidden(QTableView* view, const char* field) {
    auto* model = qobject_cast<DatasetModel*>(view->model());
    return view->isColumnHidden(model->columnOfField(QString::fromLatin1(field)));
}
struct WindowsGone {
    ~WindowsGone() {
        CalcGeodeticWindow::Reset();
        GeodesyWindows::reset();
        RegisterWindows::reset();
    }
};
} // namespace

VLM_BOTH_BACKENDS(CalcGeodeticWindow, MainRoad, DbKind kind) {
    GeoProject g(kind, true, 4);
    g.fixed(u("A"), 1000, 2000);
    g.fixed(u("B"), 900, 2000);
    layTraverse(g, 1,
                {{u("B"), 900, 2000},
                 {u("A"), 1000, 2000},
                 {u("1"), 1000, 2100},
                 {u("2"), 1100, 2100},
                 {u("3"), 1100, 2000},
                 {u("A"), 1000, 2000},
                 {u("B"), 900, 2000}},
                true, true, true);
    for (Dataset* ds : {g.dm3.TGeoStation, g.dm3.TGeoProj})
        ds->refresh();
    TraverseSchemeData scheme(g.dm3, g.calc);
    WindowsGone gone;
    ScriptedModalRunner runner;
    runner.expect("CalcGeodetic", [&](QDialog* d) {
        auto* w = static_cast<TCalcGeodetic*>(d);
        w->show();
        // A project without traverses, groups and lines: one tab each.
        EXPECT_EQ(w->TabCntProj->tabText(0), u("Ход 1"));
        EXPECT_EQ(w->TabCntPoint->tabText(0), u("Группа 1"));
        EXPECT_EQ(w->TabCntHeight->tabText(0), u("Ход 1"));
        // Laid out, the scheme takes three fifths of the height above the
        // tables and is fitted to the area it has.
        // (the test screen is small: the window is given a screen's size)
        w->setWindowState(Qt::WindowNoState);
        w->resize(1200, 800);
        QCoreApplication::processEvents();
        EXPECT_GE(w->MapScrollBox->height() * 5, w->Splitter1->height() * 3 - 30)
            << w->MapScrollBox->height() << " of " << w->Splitter1->height();
        EXPECT_EQ(scheme.AreaHeight(), w->MapScrollBox->viewport()->height());
        EXPECT_EQ(scheme.AreaWidth(), w->MapScrollBox->viewport()->width());
        EXPECT_NE(w->EditScale->text(), QStringLiteral("500")) << "fitted, not left at 1:500";
        // The tab-stop check boxes and the station card speak of what they
        // show, not of the columns behind it.
        for (int i = 0; i < 21; ++i) {
            const QString t = w->CheckBoxes[i]->text();
            EXPECT_FALSE(t.isEmpty()) << i;
            EXPECT_FALSE(QRegularExpression(QStringLiteral("^[A-Z][A-Za-z]+$")).match(t).hasMatch())
                << t.toStdString();
        }
        EXPECT_EQ(w->CheckBoxes[2]->text(), u("Имя пункта"));
        EXPECT_EQ(w->CheckBoxes[11]->text(), u("Попр. угла"));
        for (const auto& [number, caption] :
             {std::pair{3, "Имя   пункта "}, std::pair{5, "Измеренный угол"}, std::pair{8, "Измер. линия"},
              std::pair{11, "Дирекционный угол"}, std::pair{16, "dХ, см"}, std::pair{25, "Накл. линия"}}) {
            const auto* label =
                w->DBCtrlGrid1->panel()->findChild<QLabel*>(QStringLiteral("Caption%1").arg(number));
            EXPECT_NE(label, nullptr) << number;
            if (label) {
                EXPECT_EQ(label->text(), u(caption));
            }
        }
        EXPECT_TRUE(w->DBCtrlGrid1->toolTip().contains(u("Замкнутый теодолитный ход вводится")));
        // Round 4: four decimals, heights included; decimal degrees hide the
        // degree, minute and second columns of the grids.
        for (Dataset* ds : {g.dm3.TGeoProj, g.dm3.TGeoStation, g.dm3.TGeoPoint, g.dm3.TGeoHeight})
            EXPECT_EQ(ds->fieldByName(QStringLiteral("Z")).displayFormat(), QStringLiteral("0.0000"));
        EXPECT_TRUE(hidden(w->DBGrid1, "Lcutg"));
        EXPECT_FALSE(hidden(w->DBGrid1, "Lcut"));
        EXPECT_TRUE(hidden(w->DBGrid3, "Dcutc"));
        EXPECT_FALSE(hidden(w->DBGrid3, "Dcut"));
        // Computed lengths and the picket's mark are shown, not typed over;
        // the marks are drawn as the registers draw theirs.
        const auto editable = [](QTableView* view, const char* field) {
            auto* model = qobject_cast<DatasetModel*>(view->model());
            const int column = model->columnOfField(QString::fromLatin1(field));
            return (model->flags(model->index(0, column)) & Qt::ItemIsEditable) != Qt::NoItemFlags;
        };
        for (const auto& [view, field, expected] : {std::tuple{w->DBGrid3, "L", false},
                                                    {w->DBGrid3, "V", false},
                                                    {w->DBGrid3, "X", true},
                                                    {w->DBGrid1, "Flag", false}}) {
            if (qobject_cast<DatasetModel*>(view->model())->rowCount() > 0) {
                EXPECT_EQ(editable(view, field), expected) << field;
            }
        }
        EXPECT_NE(dynamic_cast<GridMarksDelegate*>(w->DBGrid3->itemDelegate()), nullptr);
        EXPECT_NE(dynamic_cast<GridMarksDelegate*>(w->DBGrid1->itemDelegate()), nullptr);
        EXPECT_TRUE(w->TBLeft->isChecked());
        // Popov's methods are offered disabled, under their full captions.
        for (const auto& [name, text] :
             {std::pair{"N37",
                        "замкнутых свободных замкнутых теодолитных полигонов (метод Попова - уравнения "
                        "поправок)"},
              std::pair{"N38",
                        "замкнутых свободных замкнутых полигонов способом полигонов  (метод Попова)"}}) {
            const QAction* a = w->MainMenu1->findChild<QAction*>(QString::fromLatin1(name));
            EXPECT_NE(a, nullptr) << name;
            if (!a)
                continue;
            EXPECT_EQ(a->text(), QString::fromUtf8(text)) << name;
            EXPECT_FALSE(a->isEnabled()) << name;
        }

        // "Расчёт": the stations get their coordinates, the traverse its tab,
        // the scheme its traverse line, fitted to the computed points.
        scheme.SetScale(0, 0.002); // 1:50000, zoomed far out by the user
        const double zoomedOut = scheme.Scale;
        w->N1->trigger();
        EXPECT_NE(scheme.Scale, zoomedOut) << "refitted after the computation";
        const double fitted = scheme.Scale;
        scheme.FitAll();
        EXPECT_DOUBLE_EQ(scheme.Scale, fitted);
        EXPECT_NEAR(g.stationValue(1, "2", "X"), 1100, 1e-3);
        EXPECT_NEAR(g.stationValue(1, "2", "Y"), 2100, 1e-3);
        bool line = false;
        for (const auto& o : scheme.SchemeObjects)
            line = line || o.Kind == SchemeKind::TraverseLine;
        EXPECT_TRUE(line);
        w->FormActivate();
        EXPECT_NE(w->EditScale->text(), QStringLiteral("500")) << "activation fits all";
        // Coordinates to the project's four decimals, lengths too, seconds
        // to hundredths at most, decimal angles to five decimals: on the
        // card, on the other cards' lines and in the grids.
        const QRegularExpression fourDecimals(QStringLiteral("^-?\\d+,\\d{4}$"));
        const QRegularExpression longFraction(QStringLiteral("\\d[,.]\\d{5}\\d"));
        for (int number : {4, 9, 8})
            EXPECT_TRUE(fourDecimals.match(w->DBEdit(number)->text()).hasMatch())
                << number << " " << w->DBEdit(number)->text().toStdString();
        for (int number : {7, 13})
            EXPECT_FALSE(
                QRegularExpression(QStringLiteral(",\\d{3}")).match(w->DBEdit(number)->text()).hasMatch())
                << w->DBEdit(number)->text().toStdString();
        for (const QString& line : w->DBCtrlGrid1->rowTexts())
            EXPECT_FALSE(longFraction.match(line).hasMatch()) << line.toStdString();
        for (QTableView* view : {w->DBGrid3, w->DBGrid1}) {
            auto* model = view->model();
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = 0; c < model->columnCount(); ++c) {
                    const QString text = model->index(r, c).data().toString();
                    EXPECT_FALSE(longFraction.match(text).hasMatch()) << text.toStdString();
                }
        }
        const QString dcut =
            g.dm3.TGeoStation->fieldByName(QStringLiteral("Dcut")).displayTextOf(123.456789012);
        EXPECT_EQ(dcut, QStringLiteral("123,45679"));

        // The loop entered with its orientation sights is refused by the
        // closed-traverse adjustment, and the dialog says how a closed
        // traverse is entered.
        g.prompt.expect(u("Уравнивание замкнутого теодолитного хода не выполнено"));
        w->MainMenu1->findChild<QAction*>(QStringLiteral("N34"))->trigger();
        EXPECT_EQ(g.prompt.pending(), 0);
        const ScriptedPrompt::Shown refusal =
            g.prompt.shown().isEmpty() ? ScriptedPrompt::Shown{} : g.prompt.shown().last();
        EXPECT_TRUE(
            g.prompt.shown().last().text.contains(u("Замкнутый теодолитный ход вводится от твёрдого пункта")))
            << refusal.text.toStdString();
        EXPECT_EQ(refusal.type, MsgType::Warning);
        EXPECT_FALSE(w->findChild<QLabel*>(QStringLiteral("Panel0"))->text().isEmpty());

        // TBRight: HV false and the project computed again at once.
        w->TBRight->trigger();
        EXPECT_FALSE(g.m.value("Select HV From Geodetic").toBool());
        EXPECT_GT(std::abs(g.stationValue(1, "2", "Y") - 2100), 1) << "angles to the left now";
        EXPECT_TRUE(w->TBRight->isChecked());

        // Each page binds the navigator to its grid.
        Dataset* sets[] = {g.dm3.TGeoStation, g.dm3.TGeoProj, g.dm3.TGeoPoint, g.dm3.TGeoHeight};
        for (int page : {0, 2, 3, 1}) {
            w->PageControl1->setCurrentIndex(page);
            EXPECT_EQ(w->DBNavigator->dataset(), sets[page]) << page;
        }

        // "Создание новой записи" leaves the focus on the new record's name.
        const struct {
            int page;
            Dataset* ds;
            QWidget* focus;
            const char* field;
        } adds[] = {{1, g.dm3.TGeoProj, w->DBEdit(3), nullptr},
                    {0, g.dm3.TGeoStation, w->DBGrid3, "NPoint"},
                    {2, g.dm3.TGeoPoint, w->DBGrid1, "NChildPoint"}};
        for (const auto& a : adds) {
            w->PageControl1->setCurrentIndex(a.page);
            w->ToolButtonAdd->trigger();
            EXPECT_EQ(a.ds->state(), Dataset::State::Insert) << a.page;
            EXPECT_EQ(w->focusWidget(), a.focus) << a.page;
            if (a.field) {
                auto* view = static_cast<QTableView*>(a.focus);
                auto* model = qobject_cast<DatasetModel*>(view->model());
                EXPECT_EQ(view->currentIndex().column(), model->columnOfField(QString::fromLatin1(a.field)));
            }
            a.ds->cancel();
        }
        w->PageControl1->setCurrentIndex(1);

        // "Выбор из списка" closed without a choice reloads and refits.
        scheme.SchemeObjects.clear();
        runner.expect("ListProject", [](QDialog*) { return 0; });
        w->MainMenu1->findChild<QAction*>(QStringLiteral("N21"))->trigger();
        EXPECT_FALSE(scheme.SchemeObjects.isEmpty());

        // The tables' pane hides and comes back; measured angles are drawn
        // once switched on.
        w->SpeedButton3->click();
        EXPECT_FALSE(w->Panel4->isVisible());
        EXPECT_FALSE(w->TBShowGeoTable->isChecked());
        w->TBShowGeoTable->trigger();
        EXPECT_TRUE(w->Panel4->isVisible());
        auto angleLabels = [&] {
            int n = 0;
            for (const TSchemeLabel& l : scheme.SchemeLabels)
                n += l.Kind == TSchemeLabel::MeasuredAngle;
            return n;
        };
        EXPECT_EQ(angleLabels(), 0);
        w->NShowCut->trigger();
        EXPECT_TRUE(scheme.NShowCut);
        EXPECT_GT(angleLabels(), 0);
        EXPECT_FALSE(g.calc.Calculating);

        // Without right 22 nothing reaches a parcel, and the picker stays shut.
        g.m.dm1->CanEditPoints = false;
        g.prompt.expect(u("Нет прав на изменение координат и контуров"));
        w->N35->trigger();
        return 0;
    });
    CalcGeodeticWindow::Show(g.dm3, g.calc, scheme);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(g.prompt.pending(), 0);
    EXPECT_EQ(g.m.value("Select Count(*) From Note").toInt(), 0);
}

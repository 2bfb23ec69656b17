/*
 * Builds the certificate register window: the territory of the chosen farm on top, then the grid
 * of certificates and below it the grid of holder entries, with menus, toolbar commands and popups
 * around them. The different ways to start a command meet in the same click methods, which check
 * for the row they need and open a card by name, or hand the work to the Certificats functions.
 * The lists live in the data modules DM1 and DM2, which the window shares and does not own, so
 * both modules must exist before it is constructed. Whatever changes the chosen farm has to be
 * followed by ShowTerritory, since the territory boxes are plain text and not bound to the data.
 */
#include "documents/certificates/FCertificat.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/certificates/CertificatLogic.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "platform/report/ReportDesignerUi.h"
#include "platform/system/AppPaths.h"
#include "register/main/GridMarksUi.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/ReportTemplatesUi.h"

#include <QAction>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The certificate's template, which "Изменить шаблон" opens.
const QString kCertificateTemplate = u"Сертификат на земельную часть (пай).frf"_s;

// Decodes the literals as UTF-8, which the Cyrillic captions need, and keeps their order. addGrid
// gets one such list of fields and one of titles, so both must have the same length and order:
// "Cert_Num" is third in one and "Серия/номер" third in the other.
QStringList L(std::initializer_list<const char*> items) {
    QStringList r;
    for (const char* i : items)
        r << QString::fromUtf8(i);
    return r;
}
// A null dataset or one without rows gives an empty string, so a territory box goes blank instead
// of a field being read with no record under it.
QString currentName(Dataset* ds) {
    return ds && Forms::hasRows(*ds) ? ds->fieldByName(QStringLiteral("Name")).AsString() : QString();
}
} // namespace

// The order of the steps matters: the farm's list is set up before the grids are attached to it,
// and ShowTerritory comes last because it writes into boxes created further up.
TCertificat::TCertificat(QWidget* parent)
    : DocumentRegisterWindow(QStringLiteral("Certificat"), u"Список документов"_s, parent) {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    m_layout->setMenuBar(MainMenu1);
    // The three toolbar commands choose their target when pressed, by asking which grid is
    // followed at that moment. Only DBGCertUser leads to the entry methods; any other answer, a
    // null one included, falls to the certificates.
    tbDelete = command("tbDelete", u"Удалить текущую запись"_s, [this] {
        if (followedGrid() == DBGCertUser)
            mUserDeleteClick();
        else
            mCertificatDeleteClick();
    });
    tbAppend = command("tbAppend", u"Создать новую запись"_s, [this] {
        if (followedGrid() == DBGCertUser)
            mUserAppendClick();
        else
            mCertificatAppendClick();
    });
    tbEdit = command("tbEdit", u"Изменить текущую запись"_s, [this] {
        if (followedGrid() == DBGCertUser)
            mUserEditClick();
        else
            mCertificatEditClick();
    });

    // The territory of the chosen farm.
    auto* territory = new QFormLayout;
    // Makes one read-only box and appends it to the form, so the order of the calls below is the
    // order of the rows on screen.
    const auto box = [&](const char* caption, const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        territory->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    EditArea = box("Область", "EditArea");
    EditRegion = box("Район", "EditRegion");
    EditAdvice = box("Совет", "EditAdvice");
    EditKsp = new QLineEdit(this);
    EditKsp->setObjectName(QStringLiteral("EditKsp"));
    EditKsp->setReadOnly(true);
    // The box is read-only, yet a mouse press on it opens the farm choice; eventFilter catches
    // that press.
    EditKsp->installEventFilter(this);
    sbSelectKsp = new QPushButton(u"Выбор хозяйства"_s, this);
    sbSelectKsp->setObjectName(QStringLiteral("sbSelectKsp"));
    sbSelectKsp->setAutoDefault(false);
    auto* kspRow = new QHBoxLayout;
    kspRow->addWidget(EditKsp, 1);
    kspRow->addWidget(sbSelectKsp);
    territory->addRow(u"Хозяйство"_s, kspRow);
    // Index 1 puts the block right after the first item of the layout, while the splitter and the
    // status line are appended behind it.
    m_layout->insertLayout(1, territory);
    connect(sbSelectKsp, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { sbSelectKspClick(); }); });

    TDM1& dm = *DM1;
    // Passing the shown farm back to ShowFarm lists the certificates again without dropping a
    // choice made earlier; 0 stands for no chosen farm and lists the certificates of every farm.
    Certificats::ShowFarm(Certificats::ShownFarm());
    if (!dm.TbCertUser->isActive())
        dm.TbCertUser->open();
    addSortButtons(Certificats::Sorts(), QStringLiteral("sbSortNumber"),
                   [](const QString& b) { Certificats::SortBy(b); });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    DBGCertific = addGrid("DBGCertific", dm.QbCertificat, L({"Flag", "FlagPrn", "Cert_Num", "Cert_Date"}),
                          L({"Flag", "FlagPrn", "Серия/номер", "Дата"}));
    // The delegate and the column setup need the dataset model itself; if the grid carried another
    // kind of model, the cast would give null and the grid would stay plain.
    if (auto* model = qobject_cast<DatasetModel*>(DBGCertific->model())) {
        DBGCertific->setItemDelegate(new GridMarksDelegate(DBGCertific, model));
        GridMarks::ShowColumns(DBGCertific, model);
    }
    DBGCertUser =
        addGrid("DBGCertUser", dm.TbCertUser, L({"DateFirst", "DateLast", "Part", "NameUser", "NameDec"}),
                L({"Дата нач.", "Дата оконч.", "Часть", "Владелец", "Документ"}));
    splitter->addWidget(DBGCertific);
    splitter->addWidget(DBGCertUser);
    m_layout->addWidget(splitter, 1);
    auto* status = new QLabel(u"Просмотр, выбор и корректирование списка"_s, this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    m_layout->addWidget(status);

    // Makes one menu action whose command runs inside CommandGuard. The command is copied into the
    // connection, because the parameter is gone once the helper returns, and a null key means no
    // shortcut.
    const auto item = [this](QMenu* menu, const char* name, const char* text, const char* key,
                             std::function<void()> run) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        if (key)
            a->setShortcut(QKeySequence(QString::fromLatin1(key)));
        connect(a, &QAction::triggered, this, [run] { CommandGuard::run(run); });
        return a;
    };
    QMenu* certificates = MainMenu1->addMenu(u"Сертификат"_s);
    mCertificatAppend =
        item(certificates, "mCertificatAppend", "Cоздать", nullptr, [this] { mCertificatAppendClick(); });
    mCertificatEdit =
        item(certificates, "mCertificatEdit", "Изменить", "Ctrl+E", [this] { mCertificatEditClick(); });
    mCertificatDelete =
        item(certificates, "mCertificatDelete", "Удалить", "Ctrl+D", [this] { mCertificatDeleteClick(); });
    // The two mark commands differ only in the field and the value handed to ToggleMark. They
    // capture nothing, since the mark goes to the current record of the shared dataset and not to
    // anything in the window.
    mCertificatMark = item(certificates, "mCertificatMark", "Пометить", "Ctrl+M",
                           [] { Certificats::ToggleMark(QStringLiteral("Flag"), QString::fromUtf8("ю")); });
    mCertificatMark2 = item(certificates, "mCertificatMark2", "Маркировать", "Ctrl+T",
                            [] { Certificats::ToggleMark(QStringLiteral("FlagPrn"), QStringLiteral("O")); });
    // Without a farm there is nothing a new certificate could belong to.
    connect(certificates, &QMenu::aboutToShow, this,
            [this] { mCertificatAppend->setEnabled(Forms::hasRows(*DM2->TbKsp)); });
    QMenu* holders = MainMenu1->addMenu(u"Владелец"_s);
    mUserAppend = item(holders, "mUserAppend", "Создать", nullptr, [this] { mUserAppendClick(); });
    mUserEdit = item(holders, "mUserEdit", "Изменить", nullptr, [this] { mUserEditClick(); });
    mUserDelete = item(holders, "mUserDelete", "Удалить", nullptr, [this] { mUserDeleteClick(); });
    QMenu* print = MainMenu1->addMenu(u"Печать"_s);
    N8 = item(print, "N8", "Изменить шаблон", nullptr, [this] { N8Click(); });
    // The callback names the template file the action depends on. When "Печать" is about to open
    // and that file is not found, the action is disabled and its status tip names the file.
    ReportTemplates::MarkMenu(print, {N8}, [](QAction*) { return QStringList{kCertificateTemplate}; });
    // Present, with no action.
    print->addAction(u"Сертификата"_s);
    print->addAction(u"Отмеченных сертификатов"_s);
    print->addAction(u"Титульного листа для книги регистрации"_s)->setEnabled(false);
    print->addAction(u"Книги регистрации сертификатов"_s)->setEnabled(false);
    windowItems = addWindowsMenu(MainMenu1, "wCertificate");
    MainMenu1->addMenu(u"?"_s)->menuAction()->setEnabled(false);

    PopupMenuCertificat = new QMenu(this);
    PopupMenuCertificat->setObjectName(QStringLiteral("PopupMenuCertificat"));
    QAction* pAppend = item(PopupMenuCertificat, "pCertificatAppend", "Создать", "Ctrl+N",
                            [this] { mCertificatAppendClick(); });
    // Collects the popup actions that need a current certificate, so that they are switched
    // together. The opening handler holds its own copy of the list, because this local one ends
    // with the constructor.
    QList<QAction*> pRows;
    pRows << item(PopupMenuCertificat, "pCertificatEdit", "Изменить", "Ctrl+E",
                  [this] { mCertificatEditClick(); });
    pRows << item(PopupMenuCertificat, "pCertificatDelete", "Удалить", "Ctrl+D",
                  [this] { mCertificatDeleteClick(); });
    pRows << item(PopupMenuCertificat, "pCertificatMark", "Пометить", "Ctrl+M",
                  [] { Certificats::ToggleMark(QStringLiteral("Flag"), QString::fromUtf8("ю")); });
    pRows << item(PopupMenuCertificat, "pCertificatMark2", "Маркировать", "Ctrl+T",
                  [] { Certificats::ToggleMark(QStringLiteral("FlagPrn"), QStringLiteral("O")); });
    // The state is worked out at each opening, as rows come and go while the window lives. With a
    // farm but no certificates, "Создать" is enabled and the other four are grey.
    connect(PopupMenuCertificat, &QMenu::aboutToShow, this, [pAppend, pRows] {
        pAppend->setEnabled(Forms::hasRows(*DM2->TbKsp));
        for (QAction* a : pRows)
            a->setEnabled(Forms::hasRows(*DM1->QbCertificat));
    });
    PopupMenuUser = new QMenu(this);
    PopupMenuUser->setObjectName(QStringLiteral("PopupMenuUser"));
    QAction* uAppend = item(PopupMenuUser, "pUserAppend", "Создать", nullptr, [this] { mUserAppendClick(); });
    QAction* uEdit = item(PopupMenuUser, "pUserEdit", "Изменить", nullptr, [this] { mUserEditClick(); });
    QAction* uDelete = item(PopupMenuUser, "pUserDelete", "Удалить", nullptr, [this] { mUserDeleteClick(); });
    // A new entry needs a certificate to belong to, whereas editing and deleting need an entry, so
    // the first check looks at a different dataset from the other two.
    connect(PopupMenuUser, &QMenu::aboutToShow, this, [uAppend, uEdit, uDelete] {
        uAppend->setEnabled(Forms::hasRows(*DM1->QbCertificat));
        uEdit->setEnabled(Forms::hasRows(*DM1->TbCertUser));
        uDelete->setEnabled(Forms::hasRows(*DM1->TbCertUser));
    });
    for (auto [grid, menu] :
         {std::pair{DBGCertific, PopupMenuCertificat}, std::pair{DBGCertUser, PopupMenuUser}}) {
        PopupKeys::PopUpOn(menu, grid);
    }
    connect(DBGCertific, &QTableView::doubleClicked, this, [this] {
        CommandGuard::run([this] {
            if (Forms::hasRows(*DM1->QbCertificat))
                mCertificatEditClick();
            else if (Forms::hasRows(*DM2->TbKsp))
                mCertificatAppendClick();
        });
    });
    connect(DBGCertUser, &QTableView::doubleClicked, this, [this] {
        CommandGuard::run([this] {
            if (Forms::hasRows(*DM1->TbCertUser))
                mUserEditClick();
            else if (Forms::hasRows(*DM1->QbCertificat))
                mUserAppendClick();
        });
    });
    follow(DBGCertific);
    ShowTerritory();
}

// The items of the windows menu are mirrored at each showing and not once in the constructor, so
// they are brought up to date whenever the window appears.
void TCertificat::showEvent(QShowEvent* event) {
    DocumentRegisterWindow::showEvent(event);
    mirrorFrameItems(windowItems);
}

// The press is not consumed: after the farm choice returns, the event still goes on to the base
// class, which gets every other watched event as well.
bool TCertificat::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditKsp && event->type() == QEvent::MouseButtonPress)
        CommandGuard::run([this] { sbSelectKspClick(); });
    return DocumentRegisterWindow::eventFilter(watched, event);
}

// TbKsp can stand on a farm even while the certificates of all farms are listed, so the farm's
// name is shown only when ShownFarm() is above 0. With 0 the box stays empty although TbKsp has a
// current row; the other three boxes show their current records regardless.
void TCertificat::ShowTerritory() {
    EditArea->setText(currentName(DM2->TbArea));
    EditRegion->setText(currentName(DM2->TbRegion));
    EditAdvice->setText(currentName(DM2->TbAdvice));
    EditKsp->setText(Certificats::ShownFarm() > 0 ? currentName(DM2->TbKsp) : QString());
}

// The boxes are filled again whatever the picker answered, because a cancel changes the shown farm
// too: cancelling with farm 5 chosen leads back to 0, the list of all farms.
void TCertificat::sbSelectKspClick() {
    Certificats::ChooseFarm(Certificats::ShownFarm());
    ShowTerritory();
}

// The check is repeated here because the toolbar command reaches this method without passing
// through the menus that grey the action out. Without a farm row the call does nothing and says
// nothing.
void TCertificat::mCertificatAppendClick() {
    if (!Forms::hasRows(*DM2->TbKsp))
        return;
    DocumentWindows::exec(QStringLiteral("NewCertificat"), Forms::kNew);
}

void TCertificat::mCertificatEditClick() {
    if (Forms::hasRows(*DM1->QbCertificat))
        DocumentWindows::exec(QStringLiteral("NewCertificat"), Forms::kEdit);
}

// The question to the user and the removal of the dependent entries and links happen inside
// DeleteCertificat, so this method must not ask a second time.
void TCertificat::mCertificatDeleteClick() {
    Certificats::DeleteCertificat();
}

// Looks at the certificates and not at the entries: the first entry of a certificate is created
// while TbCertUser is still empty.
void TCertificat::mUserAppendClick() {
    if (Forms::hasRows(*DM1->QbCertificat))
        DocumentWindows::exec(QStringLiteral("NewCertUser"), Forms::kNew);
}

void TCertificat::mUserEditClick() {
    if (Forms::hasRows(*DM1->TbCertUser))
        DocumentWindows::exec(QStringLiteral("NewCertUser"), Forms::kEdit);
}

void TCertificat::mUserDeleteClick() {
    Certificats::DeleteEntry();
}

// The template is loaded from its file at each call into the report held by the shared runner, so
// the designer starts from the file's current content and not from whatever that report held
// before.
void TCertificat::N8Click() {
    TReportRunner& runner = ReportRunner();
    runner.frReport().loadFromFile(ReportTemplates::Path(kCertificateTemplate));
    ReportDesigner::design(runner.frReport(), this);
}

// Only the certificate grid has a typed search. There the text counts as handled even if QuickFind
// turns it down, so a Latin "b" typed on the grid neither searches nor is reported as unhandled.
bool TCertificat::typed(QTableView* grid, const QString& text) {
    if (grid != DBGCertific)
        return false;
    QuickFind(text);
    return true;
}

// The first character alone decides: "7" and "Б" open the search, "b" and "Z" do not. Emptiness
// has to be tested first, because at(0) needs a character. The callback gives back an empty string
// when a number is found, otherwise the message to show.
void TCertificat::QuickFind(const QString& typed) {
    if (typed.isEmpty() || !Certificats::StartsFind(typed.at(0)))
        return;
    Documents::AskAndFind(u"Найти сертификат"_s, typed, [](const QString& answer) {
        return Certificats::FindNumber(*DM1->QbCertificat, answer);
    });
}

// The point-symbol directory and its card on both back ends, windows
// offscreen, driven through the scripted modal runner and prompt.
#include "map/MapWindowsUi.h"
#include "map/symbols/EdTypePoint.h"
#include "map/symbols/FSStyles.h"
#include "map/symbols/LstTypePoint.h"
#include "platform/dataset/DatasetField.h"
#include "register/tests/RegisterFixture.h"
#include "register/tests/WindowFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct Windows {
    ~Windows() { MapWindows::reset(); }
};

struct TypePointDb : RegisterDb {
    explicit TypePointDb(DbKind kind) : RegisterDb(kind) { start(); }
    void addSymbol(int code, const char* name, const char* font = "Arial", int size = 12) {
        m.run("Insert Into TypePoint (ID_TypePoint, Name, TextSymbol, TextFont, TextSize) Values (?, ?, ?, "
              "?, ?)",
              {code, u(name), QStringLiteral("A"), QString::fromLatin1(font), size});
        m.dm2->TbTypePoint->refresh();
    }
    int rows() const { return count("Select Count(*) From TypePoint"); }
    QString name(int code) const {
        return m.value("Select Name From TypePoint Where ID_TypePoint = ?", {code}).toString();
    }
    Dataset& types() { return *m.dm2->TbTypePoint; }
};

TNewTypePoint* card(QDialog* d) {
    return static_cast<TNewTypePoint*>(d);
}
} // namespace

// An empty directory opens straight into the card of a new symbol; the card
// cancelled leaves no row, and Choose on the still empty list neither
// answers nor closes.
VLM_BOTH_BACKENDS(TypePoints, EmptyDirectoryStartsWithTheCard, DbKind kind) {
    TypePointDb db(kind);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("NewTypePoint", [&](QDialog* d) {
        EXPECT_EQ(card(d)->Hint(), QStringLiteral("New"));
        EXPECT_EQ(d->windowTitle(), u("Создание нового условного обозначения точки"));
        EXPECT_EQ(db.types().state(), Dataset::State::Insert);
        card(d)->SpeedButton2->click();
        return d->result();
    });
    runner.expect("ListTypePoint", [&](QDialog* d) {
        auto* list = static_cast<TListTypePoint*>(d);
        EXPECT_EQ(db.types().state(), Dataset::State::Browse);
        list->tbSelect->trigger();
        list->tbEdit->trigger();
        list->tbDelete->trigger();
        EXPECT_EQ(list->Hint(), QStringLiteral("Select"));
        EXPECT_EQ(d->result(), QDialog::Rejected);
        return QDialog::Rejected;
    });
    EXPECT_EQ(MapWindows::exec(QStringLiteral("ListTypePoint"), QStringLiteral("Select")),
              QStringLiteral("Select"));
    EXPECT_EQ(db.rows(), 0);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// Save's refusals, each keeping the card open on its row: no code, a code
// another row holds, a name of blanks. Then a good row is stored and the
// list answers "Ok" on it.
VLM_BOTH_BACKENDS(TypePoints, SaveRefusesAndStores, DbKind kind) {
    TypePointDb db(kind);
    db.addSymbol(5, "Репер");
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    struct Case {
        const char* code;
        const char* name;
        const char* message;
    };
    const Case refused[] = {
        {"", "Межовий знак", "\"Код обозначения\""},
        {"5", "Межовий знак", "\"Код обозначения\""},
        {"7", "   ", "\"Наименование\""},
    };
    runner.expect("ListTypePoint", [&](QDialog* d) {
        auto* list = static_cast<TListTypePoint*>(d);
        runner.expect("NewTypePoint", [&](QDialog* c) {
            for (const Case& r : refused) {
                retype(card(c)->ID_TypePoint, QString::fromLatin1(r.code));
                retype(card(c)->Name, u(r.name));
                prompt.expect(u(r.message), MbOk);
                card(c)->SpeedButton1->click();
                EXPECT_EQ(db.types().state(), Dataset::State::Insert) << r.code;
                EXPECT_EQ(card(c)->Hint(), QStringLiteral("New")) << r.code;
            }
            retype(card(c)->ID_TypePoint, QStringLiteral("7"));
            retype(card(c)->Name, u("Межовий знак"));
            card(c)->SpeedButton1->click();
            EXPECT_EQ(card(c)->Hint(), QStringLiteral("Ok"));
            return c->result();
        });
        list->tbNew->trigger();
        EXPECT_EQ(db.types().fieldByName("ID_TypePoint").AsInteger(), 7);
        list->tbSelect->trigger();
        return d->result();
    });
    EXPECT_EQ(MapWindows::exec(QStringLiteral("ListTypePoint"), QStringLiteral("Select")),
              QStringLiteral("Ok"));
    EXPECT_EQ(db.rows(), 2);
    EXPECT_EQ(db.name(7), u("Межовий знак"));
    EXPECT_EQ(db.types().fieldByName("ID_TypePoint").AsInteger(), 7);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// "Отменить" and the close box answer "Cancel" with the row as stored; the
// close box on a new symbol leaves no row; Delete asks and deletes.
VLM_BOTH_BACKENDS(TypePoints, CancelAndCloseKeepTheRow, DbKind kind) {
    TypePointDb db(kind);
    db.addSymbol(3, "Пункт ГГС");
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    const auto renameThen = [&](const std::function<void(QDialog*)>& leave) {
        runner.expect("NewTypePoint", [&, leave](QDialog* c) {
            EXPECT_EQ(c->windowTitle(), u("Изменение существующего условного обозначения точки"));
            retype(card(c)->Name, u("Інше"));
            leave(c);
            EXPECT_EQ(card(c)->Hint(), QStringLiteral("Cancel"));
            return c->result();
        });
    };
    runner.expect("ListTypePoint", [&](QDialog* d) {
        auto* list = static_cast<TListTypePoint*>(d);
        renameThen([](QDialog* c) { card(c)->SpeedButton2->click(); });
        list->tbEdit->trigger();
        prompt.expect(u("Сохранить изменения?"), MbNo);
        renameThen([](QDialog* c) { c->reject(); });
        list->tbEdit->trigger();
        runner.expect("NewTypePoint", [&](QDialog* c) {
            retype(card(c)->ID_TypePoint, QStringLiteral("9"));
            prompt.expect(u("Сохранить изменения?"), MbNo);
            c->reject();
            return c->result();
        });
        list->tbNew->trigger();
        EXPECT_EQ(db.rows(), 1);
        EXPECT_EQ(db.name(3), u("Пункт ГГС"));
        EXPECT_EQ(db.types().state(), Dataset::State::Browse);
        prompt.expect(u("Вы уверены, что хотите удалить условное обозначение точки - Пункт ГГС ?"), MbOk);
        list->tbDelete->trigger();
        return d->result();
    });
    MapWindows::exec(QStringLiteral("ListTypePoint"), QString());
    EXPECT_EQ(db.rows(), 0);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// The preview follows the boxes at once and falls back to the stored font
// and size when a box is empty; a size that is no number is reported and
// the card stays open. The font-and-character picker writes the font and
// the character in "PntTypes" and the preview follows; a click with no
// font chosen, or from the layer dialog, writes nothing.
VLM_BOTH_BACKENDS(TypePoints, PreviewAndTheCharacterPicker, DbKind kind) {
    TypePointDb db(kind);
    db.addSymbol(1, "Знак", "Courier New", 14);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    const auto pickCharacter = [&](const QString& font, int character) {
        runner.expect("SelectStyles", [&, font, character](QDialog* d) {
            auto* s = static_cast<TSelectStyles*>(d);
            EXPECT_EQ(s->Hint, QStringLiteral("PntTypes"));
            s->ListVFonts->clearSelection();
            if (!font.isEmpty()) {
                const QList<QListWidgetItem*> found = s->ListVFonts->findItems(font, Qt::MatchExactly);
                if (!found.isEmpty())
                    found.first()->setSelected(true);
            }
            s->ListVStyle->item(character)->setSelected(true);
            s->ListVStyleClick();
            return d->result();
        });
    };
    const QString family = QFontDatabase::families().value(0);
    ASSERT_FALSE(family.isEmpty());
    runner.expect("NewTypePoint", [&](QDialog* c) {
        TNewTypePoint* t = card(c);
        EXPECT_EQ(t->PreviewFont, QStringLiteral("Courier New"));
        const int draws = t->PreviewDraws;
        retype(t->TextFont, QStringLiteral("Liberation Serif"));
        EXPECT_EQ(t->PreviewFont, QStringLiteral("Liberation Serif"));
        EXPECT_GT(t->PreviewDraws, draws);
        t->TextFont->clear();
        EXPECT_EQ(t->PreviewFont, QStringLiteral("Courier New"));
        t->TextSize->clear();
        EXPECT_EQ(t->PreviewSize, 14);
        retype(t->TextSize, QStringLiteral("20,4"));
        EXPECT_EQ(t->PreviewSize, 20);
        prompt.expect(QStringLiteral("1a"), MbOk);
        retype(t->TextSize, QStringLiteral("1a"));
        EXPECT_EQ(t->PreviewSize, 1);
        EXPECT_EQ(c->result(), 0);
        retype(t->TextSize, QStringLiteral("16"));

        pickCharacter(QString(), 0);
        t->SpeedButton3->click();
        EXPECT_EQ(db.types().fieldByName("TextSymbol").AsString(), QStringLiteral("A"));
        pickCharacter(family, 189);
        t->SpeedButton3->click();
        EXPECT_EQ(db.types().fieldByName("TextFont").AsString(), family);
        EXPECT_EQ(db.types().fieldByName("TextSymbol").AsString(), u("Ю"));
        EXPECT_EQ(t->TextSymbol->text(), u("Ю"));
        EXPECT_EQ(t->PreviewCharacter, u("Ю"));
        t->SpeedButton1->click();
        return c->result();
    });
    db.types().edit();
    EXPECT_EQ(MapWindows::exec(QStringLiteral("NewTypePoint"), QStringLiteral("Edit")), QStringLiteral("Ok"));
    EXPECT_EQ(db.m.value("Select TextSymbol From TypePoint Where ID_TypePoint = 1").toString(), u("Ю"));
    EXPECT_EQ(db.count("Select TextSize From TypePoint Where ID_TypePoint = 1"), 16);

    // The layer dialog's opening right after: both lists keep their
    // selections, and nothing is written.
    const QStringList before = {db.m.value("Select TextFont From TypePoint").toString(),
                                db.m.value("Select TextSymbol From TypePoint").toString()};
    db.types().edit();
    runner.expect("SelectStyles", [&](QDialog* d) {
        auto* s = static_cast<TSelectStyles*>(d);
        EXPECT_EQ(s->selectedFont(), family);
        s->ListVStyle->clearSelection();
        s->ListVStyle->item(0)->setSelected(true);
        s->ListVStyleClick();
        EXPECT_EQ(s->selectedCharacter(), QStringLiteral("!"));
        return d->result();
    });
    // The empty mode, not a null one (which would keep the last caller's).
    EXPECT_EQ(MapWindows::exec(QStringLiteral("SelectStyles"), QStringLiteral("")), QString());
    EXPECT_FALSE(db.types().modified());
    db.types().cancel();
    EXPECT_EQ(before, QStringList({db.m.value("Select TextFont From TypePoint").toString(),
                                   db.m.value("Select TextSymbol From TypePoint").toString()}));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

#pragma once
#include "forms/CardKitUi.h"

#include <QList>
#include <QVariant>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QTabWidget;

// What the detail cards share above the card base: the parcel panel, bound
// drop-downs and radio groups, point grids, pages, and the open-file, font
// and colour dialogs (not the desktop's own, shown through the modal runner).
class TDetailCard : public TCardWindow {
    Q_OBJECT
public:
    explicit TDetailCard(const Cards::CardSpec& spec, QWidget* parent = nullptr);

    // Radio groups by column name.
    QHash<QString, QButtonGroup*> radios;
    QTabWidget* PageControl1 = nullptr;

    // The dialogs; false when cancelled.
    static bool chooseColour(QWidget* owner, const QVariant& stored, int& chosen);
    static bool chooseFont(QWidget* owner, const QString& family, QString& chosen);
    static bool chooseFile(QWidget* owner, QString& chosen);

protected:
    // The parcel's address, area and perimeter, and the holder's name.
    // The parcel's address, area and perimeter, read-only, above the pages;
    // the holder too when asked. The first two labels as the card names them.
    void addParcelPanel(bool withHolder, const QString& addressLabel = QStringLiteral("Адрес"),
                        const QString& areaLabel = QStringLiteral("Площадь"));
    // A read-only text of another table's row.
    QLabel* addInfo(const QString& label, const char* name);
    // An editable drop-down bound to the column's text.
    QComboBox* addCombo(const QString& label, const QString& column, const QStringList& items,
                        int maxLength = 0);
    // A radio group storing the value of the chosen button.
    QButtonGroup* addRadio(const QString& label, const QString& column, const QStringList& texts,
                           const QVariantList& values);
    // A read-only grid of a point dataset.
    QTableView* addPointGrid(Dataset* points, const char* name);
    // A page of PageControl1 (made on first use); the form fills it next.
    QWidget* page(const QString& title);
    // Puts the record into edit when it is browsed, then stores the value.
    void store(const QString& column, const QVariant& value);
    // The restriction and servitude cards' pickers. The person or legal-entity
    // list of the record's holder kind, on its stored holder; on "Ok" the
    // holder's key is stored. True on "Ok".
    bool chooseHolder();
    // The decision list; on "Ok" the decision, and its date into an empty
    // dateColumn. True on "Ok".
    bool chooseDecision(const QString& dateColumn);
    // The colour dialog from the column's colour; on OK the colour is stored.
    void chooseStoredColour(const QString& column);
    // A swatch in the colour of a box's text; the fallback for 0.
    static void paintSwatch(QFrame* swatch, const QString& text, const QColor& fallback);
    // Radio groups follow their columns.
    void refresh() override;
};

#pragma once
#include "geodesy/transform/CalcShift.h"
#include "geodesy/transform/CoordinateCommands.h"

#include <QDialog>

#include <memory>

class CommonPointStore;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

// "Вычисление ключа перевода ...": the common points in the local table and
// the key fitted from them.
class TCalcTransform : public QDialog {
public:
    explicit TCalcTransform(QWidget* parent = nullptr);
    ~TCalcTransform() override;

    QTableWidget* DBGrid1;
    QLineEdit *edCx, *edCy, *edKof, *edSinA, *edCosA;
    QAction *N1, *N2, *N3; // "Создать", "Удалить", "Пометить"
    QPushButton *btnCalc, *btnYes, *btnNo, *btnClear, *btnSwap, *btnHelp, *btnReport;

    // Opens the table in folder (asking whether to empty a kept one).
    void Open(const QString& folder);
    void Calculate();
    void Paste(const QString& text);
    void Toggle();
    CalcTransform::TransformKey Key;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reload(int row);
    std::unique_ptr<CommonPointStore> m_store;
    QVector<CalcTransform::CommonPoint> m_rows;
};

// "Перевод из одной прямоугольной системы координат в другую по ключу
// перехода на плоскости": a key typed or stored, applied to the current
// parcel ("Full"), the marked parcels ("Full") or the shared engine's
// points ("Combi").
class TCalcShift : public QDialog {
public:
    explicit TCalcShift(QWidget* parent = nullptr);

    QString Hint;
    CoordinateCommands::EditorRecalc EditorRecalc;
    CalcShift::KeyChoice Choice;
    QString KeysFile;

    QComboBox* cbGeoSystems;
    QLineEdit *edName, *edCx, *edCy, *edKof, *edSinA, *edCosA, *EdRound;
    QToolButton *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton7, *SpeedButton8;
    QMenu* PopupRound;
    QAction *mTransform, *mTransformAll, *mCancel;

    // Loads the stored keys of folder and enables the commands by Hint.
    void Prepare(const QString& workFolder, int decimals);
    void SaveKey();
    void Calculate(); // "Рассчитать"
    void Convert();   // "Пеобразовать"
    void ConvertAll();

private:
    void toFields();
    void fromFields();
    int decimals() const;
};

// Shows the key window modally with the hint; "Ok" after a completed
// transformation.
QString ShowCalcShift(const QString& hint, const CoordinateCommands::EditorRecalc& recalc);

#pragma once
#include <QDialog>

class QPushButton;

// The choice of what the shapefile export writes: the parcels ("Land"),
// the plan contours ("Plan") or the soil groups ("Agro"); "Cancel" when the
// window is closed without a choice.
class TSelExport : public QDialog {
    Q_OBJECT
public:
    explicit TSelExport(QWidget* parent = nullptr);
    ~TSelExport() override;

    QString Hint;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;

    void FormShow();
    void FormClose();

    // The register's "Полигонов в ArcGIS (Shp)": the kind, then the file,
    // then the marked parcels the list shows written into it.
    static void ArcGISShp2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void choose(const QString& hint);
};

extern TSelExport* SelExport;

#pragma once
#include <QObject>

// The working data module: parcels, contours, points, holders and documents.
class TDM1 : public QObject {
    Q_OBJECT
public:
    explicit TDM1(QObject* parent = nullptr);
    ~TDM1() override;
    void Create();
};

extern TDM1* DM1;

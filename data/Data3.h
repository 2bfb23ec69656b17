#pragma once
#include <QObject>

// The geodetic data module: projects of traverses, pickets and levelling.
class TDM3 : public QObject {
    Q_OBJECT
public:
    explicit TDM3(QObject* parent = nullptr);
    ~TDM3() override;
    void Create();
};

extern TDM3* DM3;

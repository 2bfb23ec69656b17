#pragma once
#include <QObject>

// The buildings data module: real-estate objects and their owners. It is the
// last module created at start-up and ends the start-up log.
class TDM4 : public QObject {
    Q_OBJECT
public:
    explicit TDM4(QObject* parent = nullptr);
    ~TDM4() override;
    void Create();
};

extern TDM4* DM4;

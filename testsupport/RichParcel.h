#pragma once
// One parcel holding what the printed documents read: two co-owners of one
// right with their state act, a firm holding another right, a lease with its
// rent and every clause of the lease card, a restriction, a servitude, and a
// five-corner contour whose corners each start a neighbour, entered as the
// register enters them (EnterNeighbours). The texts are the ones a document
// must show; tests check them in the print.
#include "platform/sql/DbConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct RichParcel {
    // The parcel.
    static inline const QString Ikn = QStringLiteral("5123456789:01:001:0077");
    static inline const QString Address = QStringLiteral("с. Вербівка, вул. Польова, 12");
    // 1,100.00 m² (the five-corner plot), shown in hectares when AreaInHectares.
    static constexpr double Area = 1100.0;

    // Owners of one right (private joint ownership, shares of one half) and
    // the firm holding permanent use of the same parcel.
    static inline const QString Owner1 = QStringLiteral("Коваленко Марія Іванівна");
    static inline const QString Owner2 = QStringLiteral("Коваленко Петро Степанович");
    static inline const QString Firm = QStringLiteral("ТОВ Агрофірма Світанок");
    static inline const QString Lessee = QStringLiteral("ТОВ Колос");

    // The kind of use the holders' use is linked to (when the classifier
    // does not hold one already).
    static inline const QString UseKind =
        QStringLiteral("Для ведення товарного сільськогосподарського виробництва");

    // The co-owners' state act.
    static inline const QString ActBlank = QStringLiteral("ЯЯ123456");
    static inline const QString ActRegNumber = QStringLiteral("010212300077");

    // The lease and its card.
    static inline const QString LeaseNumber = QStringLiteral("Д-17");
    static constexpr double Rent = 12345.67;                                    // SizePay
    static constexpr int PayForm = 1;                                           // ID_TypePay: natural
    static inline const QString YearPay = QStringLiteral("зерном пшениці 2 т"); // KindRentPay
    static inline const QString PayTerm = QStringLiteral("до 1 грудня");
    static inline const QString Houses = QStringLiteral("склад для техніки 40 кв.м");         // ListHouse
    static inline const QString Humus = QStringLiteral("3,2 відсотка");                       // Properties
    static inline const QString Lands = QStringLiteral("рілля 0,11 га");                      // OtherIxp
    static inline const QString LessorRight = QStringLiteral("щороку оглядати стан ґрунтів"); // HasRight1
    static inline const QString LesseeRight =
        QStringLiteral("зводити тимчасові навіси для врожаю"); // HasRight2
    static inline const QString LessorHandOver =
        QStringLiteral("передати ділянку вільною від посівів"); // Obligations1
    static inline const QString LesseeTakeOver =
        QStringLiteral("прийняти ділянку за актом за 10 днів"); // Obligations2
    static inline const QString LessorDuty = QStringLiteral("відшкодувати витрати на меліорацію"); // Obliged1
    static inline const QString LesseeDuty = QStringLiteral("вносити органічні добрива щороку");   // Obliged2
    static inline const QString Notice = QStringLiteral("за шість місяців");                  // HavingDug
    static inline const QString Liability = QStringLiteral("відшкодування завданих збитків"); // Punishment
    static constexpr double LiabilitySum = 2500.0;                                            // PunishmentSum
    static inline const QString LeaseRestrictions = QStringLiteral("охоронна зона ЛЕП 10 кВ"); // Restrictions

    // The restriction and the servitude of the parcel.
    static inline const QString RestrictionName = QStringLiteral("Охоронна зона навколо об'єкта енергетики");
    static inline const QString ServitudeName = QStringLiteral("Право проїзду на транспортному засобі");

    // The letters the register gives the corners' neighbours, in the order
    // they are entered, and the neighbours from each corner.
    static QStringList Letters();
    static QStringList Neighbours();

    int Parcel = 0;
    int Holder1 = 0;
    int Holder2 = 0;
    int FirmHolder = 0;
    int Act = 0;
    int Lease = 0;
    int Contour = 0;
    // The contour's corners in order.
    QList<int> Corners;

    // Writes the parcel and everything about it but its neighbours (and the
    // letter directory when the register has none); areaInHectares sets the
    // parcel's unit of area.
    static RichParcel Seed(DbConnection& connection, bool areaInHectares = false);
    // Hands enter each corner with its neighbour's description, corner after
    // corner: enter stores it as the register does, which gives the letter.
    void EnterNeighbours(const std::function<void(int point, const QString& description)>& enter) const;
};

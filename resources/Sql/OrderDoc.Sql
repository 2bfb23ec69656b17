Create Table "OrderDoc" (
    "ID_OrderDoc" Int Identity Not Null,
    "ID_Order" Int,
    "DateTake" DateTime,
    "NOTE" VarChar(250),
    "AttachDoc" VarChar(250),
    "ID_TypeBlank" Int,
    Constraint "PR_OrderDoc" Primary Key ("ID_OrderDoc")
);
Create Index "IX_OrderDoc_ID_Order" On "OrderDoc" ("ID_Order");

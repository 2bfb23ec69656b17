Create Table "OwnerDoc" (
    "ID_OwnerDoc" Int Identity Not Null,
    "ID_Owner" Int,
    "DateTake" DateTime,
    "ID_TypeBlank" Int,
    "NOTE" VarChar(250),
    "AttachDoc" VarChar(250),
    Constraint "PR_OwnerDoc" Primary Key ("ID_OwnerDoc")
);
Create Index "SE_OwnerDoc" On "OwnerDoc" ("ID_Owner", "DateTake");

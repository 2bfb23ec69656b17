Create Table "TypeDoc" (
    "ID_TypeDoc" Int Not Null,
    "Name" VarChar(200),
    "NameSmall1" VarChar(5),
    "NameSmall2" VarChar(5),
    "Serial" Bit,
    "Number" Bit,
    "Given" Bit,
    Constraint "PR_TypeDoc" Primary Key ("ID_TypeDoc")
);

Create Table "TypeDec" (
    "ID_TypeDec" Int Not Null,
    "Name" VarChar(200),
    "NameSmall1" VarChar(5),
    "NameSmall2" VarChar(5),
    "ID_TypeOrg" Int,
    "Type" Bit,
    Constraint "PR_TypeDec" Primary Key ("ID_TypeDec")
);

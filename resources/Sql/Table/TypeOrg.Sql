Create Table "TypeOrg" (
    "ID_TypeOrg" Int Not Null,
    "Name" VarChar(100),
    "Type" Bit,
    Constraint "PR_TypeOrg" Primary Key ("ID_TypeOrg")
);

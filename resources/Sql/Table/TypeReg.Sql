Create Table "TypeReg" (
    "ID_TypeReg" Int Not Null,
    "Name" VarChar(200),
    Constraint "PR_TypeReg" Primary Key ("ID_TypeReg")
);

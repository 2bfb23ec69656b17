Create Table "TypeEng" (
    "ID_TypeEng" Int Not Null,
    "Name" VarChar(100),
    Constraint "PR_TypeEng" Primary Key ("ID_TypeEng")
);

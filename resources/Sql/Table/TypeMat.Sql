Create Table "TypeMat" (
    "ID_TypeMat" Int Not Null,
    "Name" VarChar(100),
    Constraint "PR_TypeMat" Primary Key ("ID_TypeMat")
);

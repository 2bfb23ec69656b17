-- The states of registration cards.
Create Table If Not Exists "TypeStatus" (
    "ID_TypeStatus" Int Not Null,
    "Name" VarChar(100),
    "RegCardSum" Float,
    "TechDocSum" Float,
    "GosAktSum" Float,
    Constraint "PR_TypeStatus" Primary Key ("ID_TypeStatus")
);

Insert Into "TypeStatus" ("ID_TypeStatus", "Name")
    Select 1, 'База' Where Not Exists (Select 1 From "TypeStatus" Where "ID_TypeStatus" = 1);
Insert Into "TypeStatus" ("ID_TypeStatus", "Name")
    Select 2, 'Брак' Where Not Exists (Select 1 From "TypeStatus" Where "ID_TypeStatus" = 2);
Insert Into "TypeStatus" ("ID_TypeStatus", "Name")
    Select 3, 'Возврат' Where Not Exists (Select 1 From "TypeStatus" Where "ID_TypeStatus" = 3);
Insert Into "TypeStatus" ("ID_TypeStatus", "Name")
    Select 4, 'Репликация' Where Not Exists (Select 1 From "TypeStatus" Where "ID_TypeStatus" = 4);

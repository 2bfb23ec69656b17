-- Rights to delete and bulk-edit parcels and to edit their geometry.
Create Table If Not Exists "TypeRole" (
    "ID_TypeRole" Int Identity Not Null,
    "Name" VarChar(100),
    "Note" VarChar(250),
    Constraint "PR_TypeRole" Primary Key ("ID_TypeRole")
);

Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 21, 'Удаление и групповое редактирование', 'Удаление участков и субъектов, объединение участков, замена значений полей отмеченных участков' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 21);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 22, 'Редактирование геометрии', 'Изменение точек и контуров' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 22);

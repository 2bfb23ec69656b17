-- Rights of export, import, the query panel, all parcel states and administration.
Create Table If Not Exists "TypeRole" (
    "ID_TypeRole" Int Identity Not Null,
    "Name" VarChar(100),
    "Note" VarChar(250),
    Constraint "PR_TypeRole" Primary Key ("ID_TypeRole")
);

Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 40, 'Экспорт', 'Меню экспорта реестра участков' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 40);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 41, 'Импорт', 'Меню импорта реестра участков' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 41);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 42, 'Импорт совпадающих кадастровых номеров', 'Обменный файл может принести уже существующий кадастровый номер' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 42);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 50, 'Панель запросов и фильтров', 'Панель запросов и фильтров реестра участков' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 50);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 51, 'Участки во всех состояниях', 'Без этого права видны только участки в состоянии 0' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 51);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 60, 'Администрирование', 'Окно администрирования пользователей и прав' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 60);

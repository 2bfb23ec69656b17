-- Logins, roles and rights of the program.
Create Table If Not Exists "TypeRole" (
    "ID_TypeRole" Int Identity Not Null,
    "Name" VarChar(100),
    "Note" VarChar(250),
    Constraint "PR_TypeRole" Primary Key ("ID_TypeRole")
);

Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 1, 'Заказы', 'Окно заказов' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 1);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 2, 'Сертификаты', 'Окно сертификатов' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 2);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 3, 'Земельные участки', 'Окно земельных участков' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 3);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 4, 'Недвижимость', 'Окно недвижимости' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 4);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 5, 'Техническая документация', 'Окно технической документации' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 5);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 6, 'Государственные акты', 'Окно государственных актов' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 6);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 7, 'Договора аренды', 'Окно договоров аренды' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 7);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 8, 'Книги регистрации', 'Окно книг регистрации' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 8);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 9, 'Регистрационные карточки', 'Окно регистрационных карточек' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 9);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 10, 'Карта', 'Окно карты' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 10);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 21, 'Удаление и групповое редактирование', 'Удаление участков и субъектов, объединение участков, замена значений полей отмеченных участков' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 21);
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note")
    Select 22, 'Редактирование геометрии', 'Изменение точек и контуров' Where Not Exists (Select 1 From "TypeRole" Where "ID_TypeRole" = 22);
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

Create Table If Not Exists "Access" (
    "ID_Access" Int Identity Not Null,
    "ID_Status" Int,
    "ID_Role" Int,
    "Login" VarChar(20),
    "Password" VarChar(20),
    "Name" VarChar(200),
    "DateCreate" DateTime,
    "DateEdit" DateTime,
    Constraint "PR_Access" Primary Key ("ID_Access")
);

Create Table If Not Exists "Role" (
    "ID_Role" Int Identity Not Null,
    "Name" VarChar(100),
    "Note" VarChar(250),
    Constraint "PR_Role" Primary Key ("ID_Role")
);

Create Table If Not Exists "RoleLnk" (
    "ID_Role" Int Not Null,
    "ID_TypeRole" Int Not Null,
    Constraint "PR_RoleLnk" Primary Key ("ID_Role", "ID_TypeRole")
);

-- A new database gets the login "sa" in one role with every right, so that
-- its first user can open the registers and the administration. A database
-- that already has logins or roles is left as it is.
Insert Into "Access" ("ID_Access", "ID_Status", "ID_Role", "Login", "Name")
    Select 1, 1, 1, 'sa', 'Администратор'
    Where Not Exists (Select 1 From "Access") And Not Exists (Select 1 From "Role")
      And Not Exists (Select 1 From "RoleLnk");
Insert Into "Role" ("ID_Role", "Name", "Note")
    Select 1, 'Администраторы', 'Все права'
    Where Not Exists (Select 1 From "Role") And Not Exists (Select 1 From "RoleLnk")
      And (Select Count(*) From "Access") = 1
      And Exists (Select 1 From "Access" Where "ID_Access" = 1 And "ID_Role" = 1 And "Login" = 'sa');
Insert Into "RoleLnk" ("ID_Role", "ID_TypeRole")
    Select 1, "ID_TypeRole" From "TypeRole"
    Where Not Exists (Select 1 From "RoleLnk")
      And (Select Count(*) From "Role") = 1
      And Exists (Select 1 From "Role" Where "ID_Role" = 1 And "Name" = 'Администраторы')
      And (Select Count(*) From "Access") = 1
      And Exists (Select 1 From "Access" Where "ID_Access" = 1 And "ID_Role" = 1 And "Login" = 'sa');

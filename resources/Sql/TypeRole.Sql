Create Table "TypeRole" (
    "ID_TypeRole" Int Identity Not Null,
    "Name" VarChar(100),
    "Note" VarChar(250),
    Constraint "PR_TypeRole" Primary Key ("ID_TypeRole")
);

-- The rights of the program.
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (1, 'Заказы', 'Окно заказов');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (2, 'Сертификаты', 'Окно сертификатов');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (3, 'Земельные участки', 'Окно земельных участков');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (4, 'Недвижимость', 'Окно недвижимости');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (5, 'Техническая документация', 'Окно технической документации');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (6, 'Государственные акты', 'Окно государственных актов');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (7, 'Договора аренды', 'Окно договоров аренды');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (8, 'Книги регистрации', 'Окно книг регистрации');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (9, 'Регистрационные карточки', 'Окно регистрационных карточек');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (10, 'Карта', 'Окно карты');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (21, 'Удаление и групповое редактирование', 'Удаление участков и субъектов, объединение участков, замена значений полей отмеченных участков');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (22, 'Редактирование геометрии', 'Изменение точек и контуров');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (40, 'Экспорт', 'Меню экспорта реестра участков');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (41, 'Импорт', 'Меню импорта реестра участков');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (42, 'Импорт совпадающих кадастровых номеров', 'Обменный файл может принести уже существующий кадастровый номер');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (50, 'Панель запросов и фильтров', 'Панель запросов и фильтров реестра участков');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (51, 'Участки во всех состояниях', 'Без этого права видны только участки в состоянии 0');
Insert Into "TypeRole" ("ID_TypeRole", "Name", "Note") Values (60, 'Администрирование', 'Окно администрирования пользователей и прав');

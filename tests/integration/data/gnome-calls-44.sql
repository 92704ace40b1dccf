-- GNOME Calls' call history (~/.local/share/calls/records.db) as GNOME Calls
-- 44 (Debian 12's gnome-calls 44~alpha.1-1) writes it: its record class
-- CallsCallRecord (table "calls", primary key "id"; target, inbound, start,
-- answered and end, and from version 2 protocol) stored through libgom 0.4
-- (Debian's libgom-1.0-0 0.4-1), whose automatic migration makes the table
-- and which writes a GDateTime with g_time_val_to_iso8601.
--
-- Made by make_gnome_calls_db.c (beside this file), which declares the same
-- class with the same properties and saves three calls through libgom;
-- this is sqlite3's .dump of the result, unchanged:
--   1  an answered incoming call (its answer time is a whole second:
--      no fraction in the text)
--   2  a missed call (answered is NULL)
--   3  an outgoing SIP call still going on (end is NULL)
BEGIN TRANSACTION;
CREATE TABLE _gom_version (version INTEGER);
INSERT INTO "_gom_version" VALUES(1);
INSERT INTO "_gom_version" VALUES(2);
CREATE TABLE 'calls' ('id' INTEGER PRIMARY KEY AUTOINCREMENT,'target' TEXT,'inbound' INTEGER,'start' BLOB,'answered' BLOB,'end' BLOB, 'protocol' TEXT);
INSERT INTO "calls" VALUES(1,'+4930123456',1,'2026-12-18T08:47:56.864061Z','2026-12-18T08:48:00Z','2026-12-18T08:51:30.500000Z','tel');
INSERT INTO "calls" VALUES(2,'0301234',1,'2026-12-18T08:48:00Z',NULL,'2026-12-18T08:48:00Z','tel');
INSERT INTO "calls" VALUES(3,'sip:anna@example.org',0,'2026-12-18T08:51:30.500000Z',NULL,NULL,'sip');
DELETE FROM "sqlite_sequence";
INSERT INTO "sqlite_sequence" VALUES('calls',3);
COMMIT;

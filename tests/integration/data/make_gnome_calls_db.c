/* Makes a call history database the way GNOME Calls does: a record class
 * with GNOME Calls' table, key and properties, saved through libgom, the
 * object mapper GNOME Calls stores its history with. Used to make
 * gnome-calls-44.sql; not built with Teldora.
 *
 *   apt-get install libgom-1.0-dev
 *   cc make_gnome_calls_db.c -o make_gnome_calls_db $(pkg-config --cflags --libs gom-1.0)
 *   ./make_gnome_calls_db records.db && sqlite3 records.db .dump
 */
#include <gom/gom.h>

/* libgom and GObject cast a Record pointer to GomResource and back, so parent has to stay the
   first member. GObject zeroes a new instance, so each pointer here starts out NULL. */
typedef struct {
  GomResource parent;
  guint id;
  gchar *target;
  gboolean inbound;
  GDateTime *start, *answered, *end;
  gchar *protocol;
} Record;
/* Holds no members beyond the parent class, which must come first here as well. */
typedef struct {
  GomResourceClass parent_class;
} RecordClass;
GType record_get_type(void);
/* Generates record_get_type() and registers the class on its first call. The macro finds
   record_init and record_class_init by name, so those two functions can't be renamed alone. */
G_DEFINE_TYPE(Record, record, GOM_TYPE_RESOURCE)

enum { PROP_0, PROP_ID, PROP_TARGET, PROP_INBOUND, PROP_START, PROP_ANSWERED, PROP_END, PROP_PROTOCOL };

/* The g_value_set calls for strings and boxed values copy, so the receiver of a value can free it
   without touching the record. */
static void get_property(GObject *object, guint id, GValue *value, GParamSpec *pspec) {
  Record *self = (Record *)object;
  switch (id) {
    case PROP_ID: g_value_set_uint(value, self->id); break;
    case PROP_TARGET: g_value_set_string(value, self->target); break;
    case PROP_INBOUND: g_value_set_boolean(value, self->inbound); break;
    case PROP_START: g_value_set_boxed(value, self->start); break;
    case PROP_ANSWERED: g_value_set_boxed(value, self->answered); break;
    case PROP_END: g_value_set_boxed(value, self->end); break;
    case PROP_PROTOCOL: g_value_set_string(value, self->protocol); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

/* Runs for each property while g_object_new builds the record, since they are all construct
   properties. Strings and times are duplicated, so the caller keeps ownership of what it passed. */
static void set_property(GObject *object, guint id, const GValue *value, GParamSpec *pspec) {
  Record *self = (Record *)object;
  switch (id) {
    case PROP_ID: self->id = g_value_get_uint(value); break;
    /* The old string is freed before its pointer is overwritten. During construction it is still
       NULL, which g_free accepts. */
    case PROP_TARGET: g_free(self->target); self->target = g_value_dup_string(value); break;
    case PROP_INBOUND: self->inbound = g_value_get_boolean(value); break;
    case PROP_START: self->start = g_value_dup_boxed(value); break;
    case PROP_ANSWERED: self->answered = g_value_dup_boxed(value); break;
    case PROP_END: self->end = g_value_dup_boxed(value); break;
    case PROP_PROTOCOL: g_free(self->protocol); self->protocol = g_value_dup_string(value); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

static void record_class_init(RecordClass *klass) {
  GObjectClass *object_class = G_OBJECT_CLASS(klass);
  GomResourceClass *resource_class = GOM_RESOURCE_CLASS(klass);
  /* G_PARAM_CONSTRUCT makes GObject set every property at creation, to its default where the
     caller names none: save() passes no id, so id starts at 0. */
  const GParamFlags flags = G_PARAM_READWRITE | G_PARAM_CONSTRUCT;
  object_class->get_property = get_property;
  object_class->set_property = set_property;
  gom_resource_class_set_table(resource_class, "calls");
  g_object_class_install_property(object_class, PROP_ID, g_param_spec_uint("id", "", "", 0, G_MAXUINT, 0, flags));
  /* The key is given by property name, so this follows the installation of "id". */
  gom_resource_class_set_primary_key(resource_class, "id");
  g_object_class_install_property(object_class, PROP_TARGET, g_param_spec_string("target", "", "", NULL, flags));
  g_object_class_install_property(object_class, PROP_INBOUND, g_param_spec_boolean("inbound", "", "", FALSE, flags));
  g_object_class_install_property(object_class, PROP_START,
                                  g_param_spec_boxed("start", "", "", G_TYPE_DATE_TIME, flags));
  g_object_class_install_property(object_class, PROP_ANSWERED,
                                  g_param_spec_boxed("answered", "", "", G_TYPE_DATE_TIME, flags));
  g_object_class_install_property(object_class, PROP_END, g_param_spec_boxed("end", "", "", G_TYPE_DATE_TIME, flags));
  g_object_class_install_property(object_class, PROP_PROTOCOL, g_param_spec_string("protocol", "", "", NULL, flags));
  /* The second version of the history added the protocol. */
  gom_resource_class_set_property_new_in_version(resource_class, "protocol", 2);
}

/* G_DEFINE_TYPE requires this function. It has nothing to set, because the construct properties
   give the fields their values. */
static void record_init(Record *self) { (void)self; }

/* Stores one call and returns whether that worked, printing libgom's message if not. A NULL
   answered time stands for a call nobody took, a NULL end for one still going on. The caller keeps
   its times and strings. */
static gboolean save(GomRepository *repository, const char *target, gboolean inbound, GDateTime *start,
                     GDateTime *answered, GDateTime *end, const char *protocol) {
  GError *error = NULL;
  /* The names must match the installed properties, and the final NULL ends the argument list.
     "repository" belongs to GomResource and tells the record where to save itself. */
  Record *call = g_object_new(record_get_type(), "repository", repository, "target", target, "inbound", inbound,
                              "start", start, "answered", answered, "end", end, "protocol", protocol, NULL);
  gboolean ok = gom_resource_save_sync(GOM_RESOURCE(call), &error);
  if (!ok) g_printerr("%s\n", error->message);
  g_object_unref(call);
  return ok;
}

/* Exits with 2 for a wrong argument count, 1 when opening, migrating or saving fails, and 0 once
   all three calls are stored. */
int main(int argc, char **argv) {
  GError *error = NULL;
  if (argc != 2) return 2;
  GomAdapter *adapter = gom_adapter_new();
  if (!gom_adapter_open_sync(adapter, argv[1], &error)) {
    g_printerr("%s\n", error->message);
    return 1;
  }
  GomRepository *repository = gom_repository_new(adapter);
  /* The list carries the GType number itself, packed into a pointer, not the address of a type. */
  GList *types = g_list_prepend(NULL, GSIZE_TO_POINTER(record_get_type()));
  /* Creates the table before anything is saved. The version has to be at least 2, or the protocol
     column, new in version 2, would be left out. */
  if (!gom_repository_automatic_migrate_sync(repository, 2, types, &error)) {
    g_printerr("%s\n", error->message);
    return 1;
  }
  /* The three times cover different fractions: microseconds (56.864061), a whole second (0.0) and
     a half (30.5). */
  GDateTime *rang = g_date_time_new_utc(2026, 12, 18, 8, 47, 56.864061);
  GDateTime *answered = g_date_time_new_utc(2026, 12, 18, 8, 48, 0.0);
  GDateTime *ended = g_date_time_new_utc(2026, 12, 18, 8, 51, 30.5);
  /* An answered incoming call, a missed one and an outgoing one still running. The missed call
     starts and ends at 08:48:00, so its length is zero. && stops at the first save that fails. */
  gboolean ok = save(repository, "+4930123456", TRUE, rang, answered, ended, "tel") &&
                save(repository, "0301234", TRUE, answered, NULL, answered, "tel") &&
                save(repository, "sip:anna@example.org", FALSE, ended, NULL, NULL, "sip");
  gom_adapter_close_sync(adapter, NULL);
  return ok ? 0 : 1;
}

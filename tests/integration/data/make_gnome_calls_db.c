/* Makes a call history database the way GNOME Calls does: the same record
 * class, saved through libgom, the object mapper GNOME Calls uses. Used to
 * make gnome-calls-44.sql; not built with Teldora.
 *
 *   apt-get install libgom-1.0-dev
 *   cc make_gnome_calls_db.c -o make_gnome_calls_db $(pkg-config --cflags --libs gom-1.0)
 *   ./make_gnome_calls_db records.db && sqlite3 records.db .dump
 */
#include <gom/gom.h>

#define T_REC (rec_get_type())

typedef struct _Rec Rec; typedef struct { GomResourceClass parent_class; } RecClass; GType rec_get_type(void);
struct _Rec { GomResource parent; guint id; gchar *target; gboolean inbound; GDateTime *start, *answered, *end; gchar *protocol; };
G_DEFINE_TYPE(Rec, rec, GOM_TYPE_RESOURCE)
enum { P0, PID, PTARGET, PINBOUND, PSTART, PANSWERED, PEND, PPROTOCOL };
static void getp(GObject *o, guint id, GValue *v, GParamSpec *ps) {
  Rec *s = (Rec*)o;
  switch (id) {
  case PID: g_value_set_uint(v, s->id); break;
  case PTARGET: g_value_set_string(v, s->target); break;
  case PINBOUND: g_value_set_boolean(v, s->inbound); break;
  case PSTART: g_value_set_boxed(v, s->start); break;
  case PANSWERED: g_value_set_boxed(v, s->answered); break;
  case PEND: g_value_set_boxed(v, s->end); break;
  case PPROTOCOL: g_value_set_string(v, s->protocol); break;
  }
}
static void setp(GObject *o, guint id, const GValue *v, GParamSpec *ps) {
  Rec *s = (Rec*)o;
  switch (id) {
  case PID: s->id = g_value_get_uint(v); break;
  case PTARGET: g_free(s->target); s->target = g_value_dup_string(v); break;
  case PINBOUND: s->inbound = g_value_get_boolean(v); break;
  case PSTART: s->start = g_value_dup_boxed(v); break;
  case PANSWERED: s->answered = g_value_dup_boxed(v); break;
  case PEND: s->end = g_value_dup_boxed(v); break;
  case PPROTOCOL: g_free(s->protocol); s->protocol = g_value_dup_string(v); break;
  }
}
static void rec_class_init(RecClass *k) {
  GObjectClass *oc = G_OBJECT_CLASS(k); GomResourceClass *rc = GOM_RESOURCE_CLASS(k);
  oc->get_property = getp; oc->set_property = setp;
  gom_resource_class_set_table(rc, "calls");
  g_object_class_install_property(oc, PID, g_param_spec_uint("id","ID","The row ID",0,G_MAXUINT,0,G_PARAM_READWRITE|G_PARAM_CONSTRUCT));
  gom_resource_class_set_primary_key(rc, "id");
  g_object_class_install_property(oc, PTARGET, g_param_spec_string("target","Target","",NULL,G_PARAM_READWRITE|G_PARAM_CONSTRUCT));
  g_object_class_install_property(oc, PINBOUND, g_param_spec_boolean("inbound","Inbound","",FALSE,G_PARAM_READWRITE|G_PARAM_CONSTRUCT));
  g_object_class_install_property(oc, PSTART, g_param_spec_boxed("start","Start","",G_TYPE_DATE_TIME,G_PARAM_READWRITE|G_PARAM_CONSTRUCT));
  g_object_class_install_property(oc, PANSWERED, g_param_spec_boxed("answered","Answered","",G_TYPE_DATE_TIME,G_PARAM_READWRITE|G_PARAM_CONSTRUCT));
  g_object_class_install_property(oc, PEND, g_param_spec_boxed("end","End","",G_TYPE_DATE_TIME,G_PARAM_READWRITE|G_PARAM_CONSTRUCT));
  g_object_class_install_property(oc, PPROTOCOL, g_param_spec_string("protocol","Protocol","",NULL,G_PARAM_READWRITE|G_PARAM_CONSTRUCT));
  gom_resource_class_set_property_new_in_version(rc, "protocol", 2);
}
static void rec_init(Rec *s) {}

int main(int argc, char **argv) {
  GError *e = NULL;
  GomAdapter *a = gom_adapter_new();
  if (!gom_adapter_open_sync(a, argv[1], &e)) { g_printerr("%s\n", e->message); return 1; }
  GomRepository *r = gom_repository_new(a);
  GList *types = g_list_prepend(NULL, GINT_TO_POINTER(T_REC));
  if (!gom_repository_automatic_migrate_sync(r, 2, types, &e)) { g_printerr("%s\n", e->message); return 1; }
  GDateTime *t1 = g_date_time_new_utc(2026, 12, 18, 8, 47, 56.864061);
  GDateTime *t2 = g_date_time_new_utc(2026, 12, 18, 8, 48, 0.0);
  GDateTime *t3 = g_date_time_new_utc(2026, 12, 18, 8, 51, 30.5);
  Rec *c = g_object_new(T_REC, "repository", r, "target", "+4930123456", "inbound", TRUE, "start", t1, "answered", t2, "end", t3, "protocol", "tel", NULL);
  if (!gom_resource_save_sync(GOM_RESOURCE(c), &e)) { g_printerr("%s\n", e->message); return 1; }
  Rec *m = g_object_new(T_REC, "repository", r, "target", "0301234", "inbound", TRUE, "start", t2, "end", t2, "protocol", "tel", NULL);
  if (!gom_resource_save_sync(GOM_RESOURCE(m), &e)) { g_printerr("%s\n", e->message); return 1; }
  /* A call being written: started, not ended yet. */
  Rec *o = g_object_new(T_REC, "repository", r, "target", "sip:anna@example.org", "inbound", FALSE, "start", t3, "protocol", "sip", NULL);
  if (!gom_resource_save_sync(GOM_RESOURCE(o), &e)) { g_printerr("%s\n", e->message); return 1; }
  gom_adapter_close_sync(a, NULL);
  return 0;
}

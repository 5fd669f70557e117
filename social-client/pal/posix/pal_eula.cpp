// Consent to the service terms: the marker file, the system language and the blocking dialog.
#include <unistd.h>

#include <cstring>

#include "bps.h"
#include "pal.h"
#include "pal_dialog.h"
#include "pal_pps.h"

// Decides whether the player accepts the service terms. PAL_EULA_Check first looks for the marker
// file; without it, it reads the system language, picks a row of the table and lets askForConsent
// show that row and block for the answer. Agreement is recorded by PAL_EULA_SetAccepted, so a
// later check can end at the marker; a refusal or a dialog that could not be shown records
// nothing, and the next check tries again. PAL_EULA_Verify reduces the three answers to yes or no.
static const char kSource[] = "pal_eula.c";
// The presence of this file is the consent, and its content is not compared. Renaming it would
// make players who agreed before be asked again.
static const char kMarkerName[] = "SCEulaAccepted.txt";
static const char kMarkerText[] = "100\n";

// Gives each row the same title and English button labels; only the code and the message vary. The
// messages quote the agree label word for word, so a changed label has to be changed in them too.
#define EULA_ROW(code, html) {code, "Tivora", "I Agree", "I Do Not Agree", html}

// Searched from the top by PAL_EULA_RowForLanguage, so the order matters. The English row must
// stay first, as it is the fallback for a language without a row. The row pt_BR must stand before
// pt, because pt is also contained in the text pt_BR and would win. The row of null pointers ends
// the search; without it the loop would run past the array. The messages are HTML, which
// alert_dialog_plain_text reduces to text for the desktop box.
static const PAL_EulaRow eulas[] = {
    EULA_ROW("en",
             "<p>The online features of this game (leaderboards, challenges, awards and buddies) are provided by the "
             "Tivora service.</p><p>To use them, the game sends your device identifier, your user name and your game "
             "results to the Tivora service. By choosing &quot;I Agree&quot; you accept the Tivora terms of service "
             "and privacy policy. If you do not agree, the online features stay off and you play offline.</p>"),
    EULA_ROW("ca",
             "<p>Les funcions en línia d'aquest joc (classificacions, reptes, premis i amics) les ofereix el servei "
             "Tivora.</p><p>Per fer-les servir, el joc envia l'identificador del dispositiu, el vostre nom d'usuari i "
             "els vostres resultats al servei Tivora. Si trieu &quot;I Agree&quot; accepteu les condicions del servei "
             "i la política de privadesa de Tivora. Si no hi esteu d'acord, les funcions en línia queden "
             "desactivades i jugueu sense connexió.</p>"),
    EULA_ROW("cs",
             "<p>Online funkce této hry (žebříčky, výzvy, ocenění a přátelé) poskytuje služba Tivora.</p><p>Aby "
             "fungovaly, hra odesílá službě Tivora identifikátor zařízení, vaše uživatelské jméno a vaše herní "
             "výsledky. Volbou &quot;I Agree&quot; přijímáte podmínky služby a zásady ochrany soukromí Tivora. Pokud "
             "nesouhlasíte, online funkce zůstanou vypnuté a hrajete offline.</p>"),
    EULA_ROW("da",
             "<p>Spillets onlinefunktioner (ranglister, udfordringer, præmier og venner) leveres af tjenesten "
             "Tivora.</p><p>For at bruge dem sender spillet din enheds-id, dit brugernavn og dine resultater til "
             "Tivora. Ved at vælge &quot;I Agree&quot; accepterer du Tivoras servicevilkår og privatlivspolitik. Hvis "
             "du ikke accepterer, forbliver onlinefunktionerne slået fra, og du spiller offline.</p>"),
    EULA_ROW("de",
             "<p>Die Online-Funktionen dieses Spiels (Bestenlisten, Herausforderungen, Auszeichnungen und Freunde) "
             "werden vom Dienst Tivora bereitgestellt.</p><p>Dafür sendet das Spiel die Kennung deines Geräts, "
             "deinen Benutzernamen und deine Spielergebnisse an Tivora. Mit &quot;I Agree&quot; akzeptierst du die "
             "Nutzungsbedingungen und die Datenschutzerklärung von Tivora. Stimmst du nicht zu, bleiben die "
             "Online-Funktionen ausgeschaltet und du spielst offline.</p>"),
    EULA_ROW("el",
             "<p>Οι διαδικτυακές λειτουργίες αυτού του παιχνιδιού (κατατάξεις, προκλήσεις, βραβεία και φίλοι) "
             "παρέχονται από την υπηρεσία Tivora.</p><p>Για να τις χρησιμοποιήσετε, το παιχνίδι στέλνει στην Tivora "
             "το αναγνωριστικό της συσκευής σας, το όνομα χρήστη σας και τα αποτελέσματά σας. Επιλέγοντας &quot;I "
             "Agree&quot; αποδέχεστε τους όρους χρήσης και την πολιτική απορρήτου της Tivora. Αν δεν συμφωνείτε, οι "
             "διαδικτυακές λειτουργίες μένουν ανενεργές και παίζετε χωρίς σύνδεση.</p>"),
    EULA_ROW("eu",
             "<p>Joko honen lineako funtzioak (sailkapenak, erronkak, sariak eta lagunak) Tivora zerbitzuak "
             "eskaintzen ditu.</p><p>Horiek erabiltzeko, jokoak gailuaren identifikatzailea, zure erabiltzaile-izena "
             "eta zure emaitzak bidaltzen dizkio Tivorari. &quot;I Agree&quot; aukeratuz gero, Tivoraren zerbitzu-"
             "baldintzak eta pribatutasun-politika onartzen dituzu. Ados ez bazaude, lineako funtzioak desaktibatuta "
             "geratzen dira eta konexiorik gabe jokatzen duzu.</p>"),
    EULA_ROW("fr",
             "<p>Les fonctions en ligne de ce jeu (classements, défis, récompenses et amis) sont fournies par le "
             "service Tivora.</p><p>Pour les utiliser, le jeu envoie l'identifiant de votre appareil, votre nom "
             "d'utilisateur et vos résultats au service Tivora. En choisissant &quot;I Agree&quot;, vous acceptez les "
             "conditions d'utilisation et la politique de confidentialité de Tivora. Si vous refusez, les fonctions "
             "en ligne restent désactivées et vous jouez hors ligne.</p>"),
    EULA_ROW("gl",
             "<p>As funcións en liña deste xogo (clasificacións, desafíos, premios e amigos) ofréceas o servizo "
             "Tivora.</p><p>Para usalas, o xogo envía o identificador do dispositivo, o teu nome de usuario e os teus "
             "resultados ao servizo Tivora. Se escolles &quot;I Agree&quot; aceptas as condicións do servizo e a "
             "política de privacidade de Tivora. Se non estás de acordo, as funcións en liña quedan desactivadas e "
             "xogas sen conexión.</p>"),
    EULA_ROW("hr",
             "<p>Mrežne značajke ove igre (ljestvice, izazovi, nagrade i prijatelji) pruža usluga Tivora.</p><p>Da "
             "bi radile, igra šalje usluzi Tivora identifikator uređaja, vaše korisničko ime i vaše rezultate. "
             "Odabirom &quot;I Agree&quot; prihvaćate uvjete korištenja i pravila privatnosti usluge Tivora. Ako se ne "
             "slažete, mrežne značajke ostaju isključene i igrate izvan mreže.</p>"),
    EULA_ROW("hu",
             "<p>A játék online funkcióit (ranglisták, kihívások, díjak és barátok) a Tivora szolgáltatás "
             "biztosítja.</p><p>Használatukhoz a játék elküldi a Tivorának az eszköz azonosítóját, a "
             "felhasználónevedet és a játékeredményeidet. Az &quot;I Agree&quot; választásával elfogadod a Tivora "
             "szolgáltatási feltételeit és adatvédelmi irányelveit. Ha nem fogadod el, az online funkciók kikapcsolva "
             "maradnak, és offline játszol.</p>"),
    EULA_ROW("in",
             "<p>Fitur online permainan ini (papan peringkat, tantangan, penghargaan, dan teman) disediakan oleh "
             "layanan Tivora.</p><p>Untuk menggunakannya, permainan mengirimkan pengenal perangkat, nama pengguna, dan "
             "hasil permainan Anda ke layanan Tivora. Dengan memilih &quot;I Agree&quot; Anda menerima ketentuan "
             "layanan dan kebijakan privasi Tivora. Jika Anda tidak setuju, fitur online tetap nonaktif dan Anda "
             "bermain secara offline.</p>"),
    EULA_ROW("it",
             "<p>Le funzioni online di questo gioco (classifiche, sfide, premi e amici) sono fornite dal servizio "
             "Tivora.</p><p>Per usarle, il gioco invia a Tivora l'identificativo del dispositivo, il tuo nome utente "
             "e i tuoi risultati. Scegliendo &quot;I Agree&quot; accetti i termini di servizio e l'informativa sulla "
             "privacy di Tivora. Se non accetti, le funzioni online restano disattivate e giochi offline.</p>"),
    EULA_ROW("nl",
             "<p>De onlinefuncties van dit spel (ranglijsten, uitdagingen, prijzen en vrienden) worden geleverd door "
             "de dienst Tivora.</p><p>Om ze te gebruiken stuurt het spel de id van je apparaat, je gebruikersnaam en "
             "je spelresultaten naar Tivora. Door &quot;I Agree&quot; te kiezen accepteer je de servicevoorwaarden en "
             "het privacybeleid van Tivora. Ga je niet akkoord, dan blijven de onlinefuncties uit en speel je "
             "offline.</p>"),
    EULA_ROW("no",
             "<p>Spillets nettfunksjoner (resultatlister, utfordringer, premier og venner) leveres av tjenesten "
             "Tivora.</p><p>For å bruke dem sender spillet enhets-ID-en din, brukernavnet ditt og resultatene dine "
             "til Tivora. Ved å velge &quot;I Agree&quot; godtar du Tivoras tjenestevilkår og personvernerklæring. Hvis "
             "du ikke godtar, forblir nettfunksjonene slått av, og du spiller frakoblet.</p>"),
    EULA_ROW("pl",
             "<p>Funkcje online tej gry (rankingi, wyzwania, nagrody i znajomi) zapewnia usługa Tivora.</p><p>Aby z "
             "nich korzystać, gra wysyła do Tivory identyfikator urządzenia, Twoją nazwę użytkownika i Twoje wyniki. "
             "Wybierając &quot;I Agree&quot;, akceptujesz warunki korzystania z usługi i politykę prywatności Tivory. "
             "Jeśli się nie zgadzasz, funkcje online pozostają wyłączone i grasz offline.</p>"),
    EULA_ROW("pt_BR",
             "<p>Os recursos on-line deste jogo (rankings, desafios, prêmios e amigos) são fornecidos pelo serviço "
             "Tivora.</p><p>Para usá-los, o jogo envia o identificador do seu aparelho, seu nome de usuário e seus "
             "resultados ao serviço Tivora. Ao escolher &quot;I Agree&quot;, você aceita os termos de serviço e a "
             "política de privacidade da Tivora. Se você não concordar, os recursos on-line ficam desligados e você "
             "joga off-line.</p>"),
    EULA_ROW("pt",
             "<p>As funcionalidades online deste jogo (classificações, desafios, prémios e amigos) são fornecidas "
             "pelo serviço Tivora.</p><p>Para as utilizar, o jogo envia o identificador do dispositivo, o seu nome de "
             "utilizador e os seus resultados ao serviço Tivora. Ao escolher &quot;I Agree&quot;, aceita os termos de "
             "serviço e a política de privacidade da Tivora. Se não concordar, as funcionalidades online ficam "
             "desligadas e joga offline.</p>"),
    EULA_ROW("ro",
             "<p>Funcțiile online ale acestui joc (clasamente, provocări, premii și prieteni) sunt oferite de "
             "serviciul Tivora.</p><p>Pentru a le folosi, jocul trimite către Tivora identificatorul dispozitivului, "
             "numele tău de utilizator și rezultatele tale. Alegând &quot;I Agree&quot; accepți termenii serviciului "
             "și politica de confidențialitate Tivora. Dacă nu ești de acord, funcțiile online rămân dezactivate și "
             "joci offline.</p>"),
    EULA_ROW("ru",
             "<p>Сетевые функции этой игры (таблицы рекордов, вызовы, награды и друзья) предоставляет сервис "
             "Tivora.</p><p>Для их работы игра передаёт сервису Tivora идентификатор устройства, ваше имя "
             "пользователя и ваши результаты. Выбирая &quot;I Agree&quot;, вы принимаете условия использования и "
             "политику конфиденциальности Tivora. Если вы не согласны, сетевые функции остаются выключенными и вы "
             "играете без сети.</p>"),
    EULA_ROW("sv",
             "<p>Spelets onlinefunktioner (topplistor, utmaningar, utmärkelser och vänner) tillhandahålls av "
             "tjänsten Tivora.</p><p>För att använda dem skickar spelet enhetens id, ditt användarnamn och dina "
             "resultat till Tivora. Genom att välja &quot;I Agree&quot; godkänner du Tivoras användarvillkor och "
             "integritetspolicy. Om du inte godkänner förblir onlinefunktionerna avstängda och du spelar "
             "offline.</p>"),
    EULA_ROW("tr",
             "<p>Bu oyunun çevrim içi özellikleri (sıralamalar, meydan okumalar, ödüller ve arkadaşlar) Tivora "
             "hizmeti tarafından sağlanır.</p><p>Bunları kullanmak için oyun, cihaz kimliğinizi, kullanıcı adınızı ve "
             "oyun sonuçlarınızı Tivora hizmetine gönderir. &quot;I Agree&quot; seçeneğini seçerek Tivora hizmet "
             "koşullarını ve gizlilik politikasını kabul etmiş olursunuz. Kabul etmezseniz çevrim içi özellikler "
             "kapalı kalır ve çevrim dışı oynarsınız.</p>"),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

const PAL_EulaRow* PAL_EULA_RowForLanguage(const char* language) {
    // Null is treated as empty text, which contains no code and so ends at the English row.
    const char* lang = language ? language : "";
    for (const PAL_EulaRow* row = eulas; row->language; ++row) {
        // A code matches anywhere in the text and with its case, which lets a language with a
        // country suffix find its row: de_AT is not equal to de but contains it. For fr_CA the row
        // ca is tried first and fails, as CA is in capitals, and fr matches later. pt_PT passes
        // the row pt_BR and takes pt.
        if (std::strcmp(row->language, lang) == 0 || std::strstr(lang, row->language)) return row;
    }
    // The text es_ES, for example, contains none of the codes and gets the English row.
    return &eulas[0];
}

void PAL_EULA_ReadSystemLanguage(char* language, size_t size) {
    if (!language || size == 0) return;
    // Emptied first, so that each early return or failed step below leaves a valid empty string,
    // which PAL_EULA_RowForLanguage maps to English.
    language[0] = '\0';
    int fd = PAL_PPS_Open("/pps/system/settings");
    if (fd < 0) return; // no settings object: the language stays empty
    constexpr size_t kBufferSize = 32768;
    char* buffer = static_cast<char*>(PAL_Alloc(kBufferSize));
    if (!buffer) {
        PAL_LOG_ERROR(kSource, "Can not allocate PPS buffer");
        // PAL_PPS_ReadAndClose, which otherwise closes the descriptor, is not reached on this
        // path.
        close(fd);
        return;
    }
    size_t total = PAL_PPS_ReadAndClose(fd, buffer, kBufferSize);
    // Zeroed, because pps_decoder_cleanup below also runs when nothing was read and the decoder
    // was never initialised.
    pps_decoder_t decoder{};
    const char* value = nullptr;
    if (total == 0) {
        PAL_LOG_ERROR(kSource, "Unable to read system PPS.");
    } else if (pps_decoder_initialize(&decoder) != PPS_DECODER_OK ||
               pps_decoder_parse_pps_str(&decoder, buffer) != PPS_DECODER_OK) {
        PAL_LOG_ERROR(kSource, "Unable to parse PPS message.");
    } else if (pps_decoder_get_string(&decoder, "lang_countryCode", &value) != PPS_DECODER_OK) {
        PAL_LOG_ERROR(kSource, "Unable to retrieve 'lang_countryCode' of the system PPS .");
    } else {
        // Copied before the decoder and the buffer behind value are released. The size bounds the
        // copy: 20 bytes when PAL_EULA_Check is the caller.
        PAL_StrlCpy(language, value, size);
    }
    pps_decoder_cleanup(&decoder);
    PAL_Free(buffer);
}

SC_Bool PAL_EULA_IsAccepted(PAL_Context* context) {
    PAL_File* file = nullptr;
    // Being able to open the marker is the whole test. Any open error counts as not accepted, so
    // an unreadable marker leads to the question and not to assumed consent.
    if (PAL_File_Open(context, &file, kMarkerName, PAL_FILE_MODE_READ) != PAL_OK) return SC_FALSE;
    PAL_File_Close(file);
    return SC_TRUE;
}

SC_Bool PAL_EULA_SetAccepted(PAL_Context* context) {
    PAL_File* file = nullptr;
    if (PAL_File_Open(context, &file, kMarkerName, PAL_FILE_MODE_WRITE) != PAL_OK) return SC_FALSE;
    // The minus 1 leaves out the terminator, so four bytes are written: three digits and the
    // newline.
    PAL_Error_t error = PAL_File_Write(file, kMarkerText, sizeof kMarkerText - 1);
    // Closed even when the write failed, so that the file is not left open. The result is kept
    // because a close can report a failed write too.
    PAL_Error_t closed = PAL_File_Close(file);
    if (error != PAL_OK || closed != PAL_OK) {
        PAL_LOG_ERROR(kSource, "The consent could not be recorded (%s).", PAL_MapErrorToStr(error != PAL_OK ? error : closed));
        return SC_FALSE;
    }
    return SC_TRUE;
}

// Shows the consent dialog and blocks until it is answered; the selected button index, or -1 when
// the dialog could not be shown.
static int askForConsent(const PAL_EulaRow* row) {
    // Read before anything changes, so that the caller's active channel can be restored at the
    // end; a negative value means there is none to restore.
    int previous = bps_channel_get_active();
    if (bps_initialize() != BPS_SUCCESS) return -1;
    // These start values mark what has not been set up, and the cleanup relies on them: a channel
    // of -1 is not destroyed, a null dialog is deleted without effect, and a selected of -1
    // reports that no answer came.
    int channel = -1;
    int selected = -1;
    alert_dialog_t* dialog = nullptr;
    // The order counts: alert_dialog_request_events takes the active channel as the target of the
    // answer, so the new channel must be active before it, and alert_dialog_show refuses to work
    // without that request. A separate channel keeps the loop below from taking events out of the
    // one the caller was using.
    if (bps_channel_create(&channel, 0) == BPS_SUCCESS && bps_channel_set_active(channel) == BPS_SUCCESS &&
        alert_dialog_request_events(0) == 0 && alert_dialog_create(&dialog) == 0) {
        alert_dialog_set_size(dialog, 2);
        alert_dialog_set_background_alpha(dialog, 0.7);
        alert_dialog_set_cancel_required(dialog, false);
        alert_dialog_set_title_text(dialog, row->title);
        alert_dialog_set_html_message_text(dialog, row->htmlMessage);
        // The agree button must be added first and the refusal last: PAL_EULA_Check takes index 0
        // as agreement, the environment's answer also yields 0, and the desktop box turns closing
        // it into the last index, here 1.
        alert_dialog_add_button(dialog, row->agreeLabel, true, nullptr, true);
        alert_dialog_add_button(dialog, row->disagreeLabel, true, nullptr, true);
        // On failure the wait is skipped, since no answer can be expected and bps_get_event would
        // block for good.
        if (alert_dialog_show(dialog) == 0) {
            int dialogDomain = alert_dialog_get_domain();
            for (;;) {
                bps_event_t* event = nullptr;
                // A timeout of -1 waits without limit, so the calling thread stands still until an
                // event arrives. An error ends the loop with selected still at -1.
                if (bps_get_event(&event, -1) != BPS_SUCCESS) break;
                if (!event || bps_event_get_domain(event) != dialogDomain) continue; // not ours: discarded
                // An answer to another dialog in the same domain is not taken as the answer to
                // this one.
                if (alert_dialog_event_get_dialog(event) != dialog) continue;
                selected = alert_dialog_event_get_selected_index(event);
                break;
            }
        }
    }
    // Destroyed only after the loop, because the answer event refers to the dialog by pointer.
    alert_dialog_destroy(dialog);
    // The caller's channel becomes active again before the temporary one goes, so that the active
    // channel is not one already destroyed.
    if (previous >= 0) bps_channel_set_active(previous);
    if (channel >= 0) bps_channel_destroy(channel);
    bps_shutdown();
    return selected;
}

PAL_EulaAnswer_t PAL_EULA_Check(PAL_Context* context) {
    if (PAL_EULA_IsAccepted(context)) return PAL_EULA_ACCEPTED;
    // The reader empties this buffer before it does anything else, so it can be passed on without
    // checking whether a language was found.
    char language[20];
    PAL_EULA_ReadSystemLanguage(language, sizeof language);
    const PAL_EulaRow* row = PAL_EULA_RowForLanguage(language);
    int selected = askForConsent(row);
    // Tested before the comparison with 0, since -1 would otherwise count as a refusal by a player
    // who was never asked.
    if (selected < 0) return PAL_EULA_NOT_ASKED;
    if (selected != 0) return PAL_EULA_DECLINED;
    PAL_EULA_SetAccepted(context); // a marker that cannot be written is logged; the player agreed
    return PAL_EULA_ACCEPTED;
}

// Declined and not asked both become false here; a caller that has to tell them apart uses
// PAL_EULA_Check. Without the marker this call can block on the dialog.
SC_Bool PAL_EULA_Verify(PAL_Context* context) { return PAL_EULA_Check(context) == PAL_EULA_ACCEPTED; }

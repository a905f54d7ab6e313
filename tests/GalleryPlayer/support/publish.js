// Publishes projects with the program itself (Pictavo --publish), in a private program folder of
// its own so that tests running side by side never share work files.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const PROGRAM = process.env.LUMIVUE_PROGRAM_DIR || path.join(__dirname, '..', '..', '..', 'build', 'program');
const SHARED = ['Res/BaseFlash.swf', 'Res/TemplateXML.xml', 'libavcodec-52.dll', 'libavformat-52.dll',
  'Slideplay.exe', 'Saverhost.exe', 'Mailsend.exe', 'language/language.xml', 'GalleryPlayer', 'WebPage'];

// A scratch folder with a program home in it; `remove()` deletes both.
function workspace() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lumivue-player-'));
  const home = path.join(folder, 'home');
  for (const name of SHARED) {
    const from = path.join(PROGRAM, name);
    if (!fs.existsSync(from)) continue;
    fs.mkdirSync(path.dirname(path.join(home, name)), { recursive: true });
    fs.cpSync(from, path.join(home, name), { recursive: true });
  }
  return {
    folder,
    publish(project, kind, output) {
      execFileSync(path.join(PROGRAM, 'Pictavo'), ['--publish', project, '--kind', kind, '--output', output],
        { env: { ...process.env, LUMIVUE_HOME: home, QT_QPA_PLATFORM: 'offscreen' }, stdio: 'pipe', timeout: 120000 });
      return output;
    },
    remove() { fs.rmSync(folder, { recursive: true, force: true }); },
  };
}

// The sample project's text with `edit(text)` applied, written into `folder` as NAME.vlpj.
function sampleProject(folder, name, edit = (text) => text) {
  const text = fs.readFileSync(path.join(PROGRAM, 'Sample', 'sample.vlpj'), 'utf8');
  const file = path.join(folder, name + '.vlpj');
  fs.writeFileSync(file, edit(text));
  return file;
}

// A mono 16-bit WAV of a soft tone, `seconds` long.
function writeTone(file, seconds) {
  const rate = 22050, samples = rate * seconds;
  const wav = Buffer.alloc(44 + samples * 2);
  wav.write('RIFF', 0); wav.writeUInt32LE(36 + samples * 2, 4); wav.write('WAVEfmt ', 8);
  wav.writeUInt32LE(16, 16); wav.writeUInt16LE(1, 20); wav.writeUInt16LE(1, 22); wav.writeUInt32LE(rate, 24);
  wav.writeUInt32LE(rate * 2, 28); wav.writeUInt16LE(2, 32); wav.writeUInt16LE(16, 34);
  wav.write('data', 36); wav.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; ++i) wav.writeInt16LE(Math.round(6000 * Math.sin(2 * Math.PI * 440 * i / rate)), 44 + i * 2);
  fs.writeFileSync(file, wav);
  return file;
}

// The project text with one music element playing `file` whole.
function withMusic(text, file, seconds) {
  return text.replace('<Audios />', `<Audios><TAudio><ID>100</ID><FileName>${file}</FileName><BeginTime>0</BeginTime>` +
    `<EndTime>${seconds}</EndTime><Length>${seconds}</Length><bFadeIn>False</bFadeIn><FadeOut>False</FadeOut></TAudio></Audios>`);
}

module.exports = { PROGRAM, workspace, sampleProject, writeTone, withMusic };

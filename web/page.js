// The page around the game: checks for WebGL 2, shows the loading bar, registers the offline
// worker, and loads the game's module (qarmandis.js) onto the canvas.
(function () {
  'use strict';

  var loading = document.getElementById('loading');
  var fill = document.getElementById('loading-fill');
  var loadingText = document.getElementById('loading-text');

  function arabicDigits(n) {
    return String(n).replace(/[0-9]/g, function (d) { return '٠١٢٣٤٥٦٧٨٩'[d]; });
  }

  function showMessage(text) {
    loading.hidden = true;
    document.getElementById('message-text').textContent = text;
    document.getElementById('message').hidden = false;
  }

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  if (!hasWebGL2()) {
    showMessage('لا يدعم هذا المتصفح WebGL 2، وهو لازم لعرض عالم اللعبة. ' +
                'افتح الصفحة في متصفح حديث مثل كروم أو فايرفوكس أو سفاري، أو فعّل تسريع الرسوميات في إعداداته.');
    return;
  }

  // Played offline once it has been seen online; the worker is versioned by the build.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.warn('qarmandis: no offline copy:', e);
      });
    });
  }

  var canvas = document.getElementById('canvas');
  var downloaded = false;

  function setProgress(share, text) {
    fill.style.width = Math.round(share * 100) + '%';
    loadingText.textContent = text;
  }
  var PREPARING = 'جارٍ تجهيز اللعبة…';

  window.Module = {
    canvas: canvas,
    // The packager reports "… (loaded/total)" while the fonts and sounds download.
    setStatus: function (status) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(status || '');
      if (!m || Number(m[2]) <= 0 || downloaded) return;
      var share = Math.min(1, Number(m[1]) / Number(m[2]));
      downloaded = share >= 1;
      setProgress(share, downloaded ? PREPARING : 'جارٍ تحميل اللعبة… ' + arabicDigits(Math.round(share * 100)) + '٪');
    },
    onGameRunning: function () {
      loading.hidden = true;
      canvas.focus();
    },
    onGameFailed: function () {
      showMessage('تعذر تشغيل اللعبة على هذا الجهاز. أعد تحميل الصفحة، أو جرّب متصفحًا آخر.');
    },
    // The WebGL context went: 1 the game saved, 2 there was no game to save, 0 the save failed.
    onContextLost: function (saved) {
      showMessage(saved === 0
        ? 'انقطعت رسوميات الجهاز عن اللعبة وتعذّر حفظها. أعد تحميل الصفحة للمتابعة من آخر حفظ.'
        : saved === 1
          ? 'انقطعت رسوميات الجهاز عن اللعبة، فحُفظت. ستعود إلى حيث كنت حين تعود الرسوميات.'
          : 'انقطعت رسوميات الجهاز عن اللعبة. ستعود حين تعود الرسوميات.');
    },
    onAbort: function () {
      showMessage('توقفت اللعبة بسبب خطأ. أعد تحميل الصفحة للمتابعة من آخر حفظ.');
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  };

  var script = document.createElement('script');
  script.src = 'qarmandis.js';
  script.onerror = function () {
    showMessage('تعذر تحميل ملفات اللعبة. تحقق من اتصالك بالإنترنت ثم أعد تحميل الصفحة.');
  };
  document.body.appendChild(script);
})();

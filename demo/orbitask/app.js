// Orbitask: one page, views chosen by the location hash. Sample data only.
(() => {
  const esc = (s) => String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
  const avatar = (name, hue) => `<span class="avatar" style="--hue: ${hue}">${esc(name.split(' ').map((w) => w[0]).join(''))}</span>`;

  const people = [
    ['Maya Reyes', 'Project lead', 'maya.reyes@copperleaf.design', '(555) 010-4477', 24, 'Admin'],
    ['Jonah Okafor', 'Designer', 'jonah.okafor@copperleaf.design', '(555) 010-2231', 200, 'Member'],
    ['Lena Fischer', 'Engineer', 'lena.fischer@copperleaf.design', '(555) 010-9012', 150, 'Member'],
    ['Arjun Mehta', 'Engineer', 'arjun.mehta@copperleaf.design', '(555) 010-6618', 280, 'Member'],
    ['Sofia Lindqvist', 'Content', 'sofia.lindqvist@copperleaf.design', '(555) 010-3345', 330, 'Guest'],
  ];

  const projects = [
    ['Website relaunch', 'Maya Reyes', 72, 'On track', 'good'],
    ['Q4 launch', 'Jonah Okafor', 48, 'At risk', 'warn'],
    ['Mobile onboarding', 'Lena Fischer', 35, 'On track', 'good'],
    ['Brand refresh', 'Sofia Lindqvist', 90, 'On track', 'good'],
    ['Billing migration', 'Arjun Mehta', 20, 'Blocked', 'bad'],
    ['Help center', 'Maya Reyes', 61, 'On track', 'good'],
    ['Partner portal', 'Lena Fischer', 14, 'At risk', 'warn'],
  ];

  const board = {
    'To do': [['SC-121', 'Write launch email', 'Sofia Lindqvist'], ['SC-118', 'Pricing page copy', 'Maya Reyes'], ['SC-124', 'Press kit screenshots', 'Jonah Okafor']],
    'In progress': [['SC-114', 'Checkout redesign', 'Jonah Okafor'], ['SC-116', 'Onboarding checklist', 'Lena Fischer']],
    'In review': [['SC-109', 'Invoice PDF layout', 'Arjun Mehta'], ['SC-111', 'Release notes', 'Sofia Lindqvist']],
    'Done': [['SC-102', 'Launch plan approved', 'Maya Reyes'], ['SC-105', 'Landing page hero', 'Jonah Okafor'], ['SC-107', 'Analytics events', 'Lena Fischer']],
  };

  const hueOf = (name) => (people.find((p) => p[0] === name) || [0, 0, 0, 0, 210])[4];

  const views = {
    dashboard: () => `
      <div class="dash">
        <div>
          <div class="hello"><h1>Good morning, Maya</h1><p class="muted">Copperleaf Design · Week 42 · 7 active projects</p></div>
          <div class="page-head"><h2 style="margin:0">Overview</h2><button class="button primary" id="new-project">New project</button></div>
          <div class="stats">
            <div class="card stat"><span class="muted">Active projects</span><b>7</b><small>+2 this month</small></div>
            <div class="card stat"><span class="muted">Open tasks</span><b>18</b><small>5 due this week</small></div>
            <div class="card stat"><span class="muted">Completed this week</span><b>23</b><small>+18% vs last week</small></div>
          </div>
          <div class="card chart-card"><h2>Weekly progress</h2>
            <div class="chart">${[38, 52, 46, 70, 64, 88, 76].map((v, i) => `<div style="height:${v}%"><span>${['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'][i]}</span></div>`).join('')}</div>
          </div>
          <div class="card"><h2>Tasks by status</h2>
            ${[['To do', 6, '#94a3b8'], ['In progress', 5, '#4f46e5'], ['In review', 4, '#d97706'], ['Blocked', 3, '#dc2626']].map(([n, c, col]) =>
              `<div class="status-row"><span>${n}</span><div class="bar"><i style="width:${c * 15}%;background:${col}"></i></div><b>${c}</b></div>`).join('')}
          </div>
        </div>
        <div>
          <div class="card"><h2>Recent activity</h2><ul class="activity">
            ${[['Jonah Okafor', 'moved Checkout redesign to In progress', '10 min ago'], ['Lena Fischer', 'completed Analytics events', '1 h ago'], ['Sofia Lindqvist', 'commented on Release notes', '2 h ago'], ['Arjun Mehta', 'flagged Billing migration as blocked', 'Yesterday']]
              .map(([who, what, when]) => `<li>${avatar(who, hueOf(who))}<div><b>${esc(who)}</b> ${esc(what)}<br><small class="muted">${when}</small></div></li>`).join('')}
          </ul></div>
        </div>
      </div>`,

    projects: () => `
      <div class="page-head"><h1>Projects</h1><div class="actions"><button class="button">Export</button><button class="button primary">New project</button></div></div>
      <div class="card" style="padding:0"><table class="table"><thead><tr><th>Project</th><th>Owner</th><th>Progress</th><th>Status</th></tr></thead><tbody>
        ${projects.map(([name, owner, pct, status, tone]) => `<tr><td><b>${esc(name)}</b></td><td><div class="person">${avatar(owner, hueOf(owner))}${esc(owner)}</div></td>
          <td><div class="status-row" style="margin:0"><div class="bar"><i style="width:${pct}%;background:var(--accent)"></i></div><b>${pct}%</b></div></td>
          <td><span class="tag ${tone}">${status}</span></td></tr>`).join('')}
      </tbody></table></div>`,

    board: () => `
      <div class="page-head"><h1>Q4 launch</h1><div class="actions"><button class="button">Filter</button><button class="button primary">Add task</button></div></div>
      <div class="board">${Object.entries(board).map(([column, tasks]) => `
        <section class="column${column === 'Done' ? ' done' : ''}"><h2>${column}<span class="muted">${tasks.length}</span></h2>
          ${tasks.map(([id, title, who]) => `<a class="task" href="#/tasks/${id}"><span class="tag">${id}</span><b>${esc(title)}</b><footer>${avatar(who, hueOf(who))}<span>${column === 'Done' ? 'Done' : 'Due Oct 24'}</span></footer></a>`).join('')}
        </section>`).join('')}</div>`,

    task: (id) => {
      const all = Object.entries(board).flatMap(([column, tasks]) => tasks.map((t) => [...t, column]));
      const task = all.find((t) => t[0] === id) || all[3];
      return `
      <div class="page-head"><h1>${esc(task[0])} · ${esc(task[1])}</h1><div class="actions"><button class="button">Share</button><button class="button primary">Mark complete</button></div></div>
      <div class="dash" style="grid-template-columns: 1fr 320px">
        <div class="card"><h2>Description</h2><p>Simplify the checkout to two steps: cart review and payment. Keep the order summary visible on every step and show delivery dates before payment.</p>
          <h2 style="margin-top:24px">Checklist</h2>
          ${['Map the current flow', 'Sketch the two-step layout', 'Usability test with five customers', 'Hand off to engineering'].map((item, i) =>
            `<div class="status-row"><input type="checkbox" ${i < 2 ? 'checked' : ''}> ${item}</div>`).join('')}
          <h2 style="margin-top:24px">Comment</h2><textarea class="field" style="height:80px;padding:10px" placeholder="Write a comment"></textarea>
        </div>
        <div class="card"><h2>Details</h2>
          <p class="muted">Status</p><p style="margin-bottom:12px"><span class="tag warn">${esc(task[3])}</span></p>
          <p class="muted">Assignee</p><div class="person" style="margin-bottom:12px">${avatar(task[2], hueOf(task[2]))}${esc(task[2])}</div>
          <p class="muted">Due date</p><p style="margin-bottom:12px">Oct 24</p>
          <p class="muted">Project</p><p>Q4 launch</p>
        </div>
      </div>`;
    },

    timeline: () => `
      <div class="page-head"><h1>Timeline</h1><div class="actions"><button class="button">Today</button><button class="button primary">Add milestone</button></div></div>
      <div class="card"><div class="months"><span></span>${['Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'].map((m) => `<span>${m}</span>`).join('')}</div>
        ${projects.map(([name], i) => `<div class="lane"><b>${esc(name)}</b><div class="track"><div class="span" style="left:${(i * 11) % 50}%;width:${30 + (i * 7) % 35}%;background:hsl(${(i * 47 + 230) % 360},60%,50%)">${esc(name)}</div></div></div>`).join('')}
      </div>`,

    team: () => `
      <div class="page">
        <div class="page-head"><h1>Team</h1></div>
        <div class="card">
          <div class="page-head" style="margin-bottom:8px"><h2 style="margin:0">Members · 5</h2><button class="button primary">Invite people</button></div>
          <table class="table"><thead><tr><th>Name</th><th>Email</th><th>Phone</th><th>Role</th></tr></thead><tbody>
            ${people.map(([name, title, mail, phone, hue, role]) => `<tr><td><div class="person">${avatar(name, hue)}<div><b>${esc(name)}</b><br><small class="muted">${title}</small></div></div></td>
              <td>${esc(mail)}</td><td>${esc(phone)}</td><td><span class="tag">${role}</span></td></tr>`).join('')}
          </tbody></table>
        </div>
      </div>`,

    settings: (tab) => {
      const tabs = [['profile', 'Profile'], ['notifications', 'Notifications'], ['billing', 'Billing']];
      const head = `<div class="page-head"><h1>Settings</h1></div><nav class="tabs">${tabs.map(([id, label]) => `<a href="#/settings/${id}" class="${id === tab ? 'active' : ''}">${label}</a>`).join('')}</nav>`;
      if (tab === 'notifications') {
        const rows = [
          ['Task assigned to me', 'When someone gives you a task.', true],
          ['Mentions', 'When someone mentions you in a comment.', true],
          ['Due date reminders', 'A day before a task is due.', false],
          ['Weekly summary', 'Every Monday: what moved, what is late, what is next.', false],
          ['Product news', 'New features and tips from Orbitask.', false],
        ];
        return `${head}<div class="card" style="padding:4px 24px"><div class="card-intro"><h2>Email notifications</h2>
          <p class="muted">Orbitask writes to maya.reyes@copperleaf.design. Choose what is worth an email; everything else stays in the inbox.</p></div>${rows.map(([title, text, on]) => `
          <div class="setting"><div><b>${title}</b><p class="muted">${text}</p></div><button class="toggle${on ? ' on' : ''}" aria-label="${title}"></button></div>`).join('')}</div>`;
      }
      if (tab === 'billing') {
        return `${head}<div class="card"><h2>Payment method</h2><div class="form">
          <div class="wide"><label>Card number</label><input class="field" value="4242 4242 4242 4242"></div>
          <div><label>Name on card</label><input class="field" value="Maya Reyes"></div>
          <div><label>Billing email</label><input class="field" value="billing@copperleaf.design"></div>
          <div class="wide"><label>Billing address</label><input class="field" value="1480 Harbor Street, Portland"></div>
          <div class="wide"><label>Webhook signing secret</label><input class="field" value="whsec_9fQ2mZx81LkT4bWp"></div>
        </div><p class="muted" style="margin-top:16px">Pro plan · 12 seats · next invoice on Nov 1</p></div>`;
      }
      return `${head}<div class="card"><div class="form">
        <div><label>Full name</label><input class="field" value="Maya Reyes"></div>
        <div><label>Title</label><input class="field" value="Project lead"></div>
        <div><label>Email</label><input class="field" value="maya.reyes@copperleaf.design"></div>
        <div><label>Time zone</label><input class="field" value="Pacific Time (US)"></div>
        <div class="wide"><label>About</label><input class="field" placeholder="A few words about you"></div>
      </div><div style="margin-top:24px"><button class="button primary">Save changes</button></div></div>`;
    },

    reports: () => `
      <div class="page-head"><h1>Reports</h1><div class="actions"><button class="button">Last 30 days</button><button class="button primary">Export</button></div></div>
      <div class="report-grid">
        ${['Tasks completed', 'Time to close', 'Workload by person', 'Overdue tasks'].map((title, i) => `
          <div class="card"><h2>${title}</h2><div class="chart">${[3, 5, 4, 7, 6, 8, 5, 9].map((v, j) => `<div style="height:${10 + ((v * (i + 3) + j * 7) % 90)}%;background:hsl(${230 + i * 35},60%,55%)"></div>`).join('')}</div></div>`).join('')}
        <div class="card" style="grid-column: 1 / 3"><h2>By project</h2><table class="table"><tbody>
          ${projects.map(([name, owner, pct]) => `<tr><td>${esc(name)}</td><td>${esc(owner)}</td><td>${pct}%</td></tr>`).join('')}
        </tbody></table></div>
      </div>`,

    signin: () => `
      <div class="signin"><div class="card">
        <div class="brand" style="color:var(--ink);padding:0;height:auto;margin-bottom:16px"><span class="logo"></span>Orbitask</div>
        <h1>Sign in</h1><p class="muted" style="margin:6px 0 20px">Welcome back to Copperleaf Design.</p>
        <label><b>Email</b></label><input class="field" type="email" placeholder="you@company.com">
        <label><b>Password</b></label><input class="field" type="password" placeholder="Password">
        <button class="button primary" style="width:100%">Sign in</button>
      </div></div>`,
  };

  function show() {
    const parts = location.hash.replace(/^#\/?/, '').split('/');
    let name = parts[0] || 'dashboard';
    let html;
    if (name === 'tasks') html = views.task(parts[1]);
    else if (name === 'settings') html = views.settings(parts[1] || 'profile');
    else html = (views[name] || views.dashboard)();
    if (!views[name] && name !== 'tasks') name = 'dashboard';
    document.body.classList.toggle('bare', name === 'signin');
    document.getElementById('view').innerHTML = html;
    for (const a of document.querySelectorAll('.nav a')) a.classList.toggle('active', a.dataset.nav === (name === 'tasks' ? 'board' : name));
  }

  document.addEventListener('click', (e) => {
    const toggle = e.target.closest('.toggle');
    if (toggle) toggle.classList.toggle('on');
  });
  window.addEventListener('hashchange', show);
  show();
})();
